#pragma once
// A framed panel with a picture and a word-wrapped text explaining a control or a rule. The
// level play screen shows the page of the tutorial sign the hero stands near, fading it in and
// out; the level-loading screen shows a tip on its own plate. Plate layouts come from
// "DATA\TUTORIAL\tutorial.ini", page texts from the layout text table, pictures from
// "DATA\TUTORIAL\<page>.jpg".

#include <string>
#include <vector>

namespace Wexo {

class Font;
class Graphics;
class Image;

constexpr char kTutorialIniPath[] = "DATA\\TUTORIAL\\tutorial.ini";
constexpr int kTutorialFadeMax = 30;
// The distance between the baselines of a tip's lines.
constexpr int kTutorialLineSpacing = 20;

struct TutorialPage {
  std::string name;
  std::string text;
  // A permanent texture-cache entry until FreeTutorial; null when the text is empty.
  Image* image = nullptr;
};

struct TutorialPlate {
  int plateX = 0;
  int plateY = 0;
  Image* plateImage = nullptr;  // layout image, not owned
  int textX = 0;
  int textY = 0;
  int textWidth = 0;
  int textHeight = 0;
  int imageX = 0;
  int imageY = 0;
  Font* font = nullptr;  // null: no text is drawn
  std::vector<TutorialPage> pages;
  int fade = 0;
  bool hasRequest = false;
  std::string requested;
  // Index into pages; -1 when hidden. An index, so that adding pages never leaves it dangling.
  int current = -1;
};

// Reads [section] of the tutorial INI file; missing keys read as 0 or nothing.
void LoadTutorialPlate(TutorialPlate& plate, const char* section);
void LoadTutorialImage(const char* name, TutorialPage& page);
// The index of the first page named exactly `name`; -1 when none.
int FindTutorialPage(const TutorialPlate& plate, const char* name);
void AddTutorialPage(TutorialPlate& plate, const char* name);
void RequestTutorialPage(TutorialPlate& plate, const char* name);
void UpdateTutorial(TutorialPlate& plate);
// The page at full colour; the caller sets colour and tinting.
void DrawTutorialPlate(const TutorialPlate& plate, Graphics* g, const TutorialPage& page);
// The current page with the fade.
void DrawTutorial(const TutorialPlate& plate, Graphics* g);
// Gives every page image back to the texture cache and drops the pages.
void FreeTutorial(TutorialPlate& plate);

}  // namespace Wexo
