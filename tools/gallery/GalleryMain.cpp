// gallery OUTDIR [DATADIR]: runs the game headless on a copy of its generated sample data (the
// null host, a manual clock, injected input) and writes every screen and dialog a player meets,
// in the states a player sees them (hover, pressed, disabled, a long player name, a full score
// table), as numbered PNG files into OUTDIR. A step that cannot be reached is reported on stderr
// and the run goes on with the next one; the exit code is 1 when any step failed.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "formats/ImageLib.h"
#include "game/screens/menus/GameGlobals.h"
#include "game/player/HighScores.h"
#include "game/player/PlayerProfile.h"
#include "game/screens/level/CLevelUp.h"
#include "game/screens/level/cGame.h"
#include "game/screens/map/CDialogBuyLevel.h"
#include "game/screens/map/CMapMenu.h"
#include "game/screens/map/cMapPoint.h"
#include "game/screens/menus/CDialogGameMenu.h"
#include "game/world/cFolder.h"
#include "tools/levelrun/Solution.h"
#include "tools/samplerun/SampleRunner.h"

namespace {

namespace fs = std::filesystem;
using Wexo::headless::SampleRunner;

// Ids the steps use to wait for dialogs and click in them. Settle polls every id from
// kExitDialogId to kKeyChangeDialogId, 100 to 115, so these two have to stay the lowest and the
// highest. A dialog numbered outside that span would not be waited for while it fades.
constexpr int kExitDialogId = 100;
constexpr int kOptionsDialogId = 101;
constexpr int kScoreDialogId = 102;
constexpr int kNameDialogId = 103;
constexpr int kDeleteDialogId = 104;
constexpr int kDuplicateDialogId = 105;
constexpr int kPlayerDialogId = 106;
constexpr int kNotStarDialogId = 110;
constexpr int kCreditsDialogId = 111;
constexpr int kShopTutorialDialogId = 112;
constexpr int kClearScoreDialogId = 113;
constexpr int kControlsDialogId = 114;
constexpr int kKeyChangeDialogId = 115;
// As long as the name field takes.
constexpr const char* kLongName = "Maximilian Whiskers";

// Each public session builds its own SampleRunner, so no game state passes from one to the next;
// only the failure count and the picture number are shared. A step wrapped as "if (!Check(...))
// return" is one the rest of the session depends on, while "if (Check(...)) { ... }" marks a
// branch that can be missed without ending the session. A wait without Check is optional and its
// absence is not counted.
class Gallery {
 public:
  Gallery(const fs::path& out, const std::string& data) : out_(out), data_(data) {}

  // Summed over all sessions by Check, ReadWay and Shot, and read by main for the exit code.
  int failures = 0;

  // The first start: the splash, the loading screen, a new player with a long name, the main
  // menu and every dialog it opens, the shop, the opening story, level 1-1 to its result, the
  // in-game menu and the world map.
  void FirstSession() {
    // No set-up function is passed, unlike in the other sessions, so the game starts without a
    // prepared player and is expected to ask for a name.
    SampleRunner run(data_);
    if (!Check(run, run.Start(), "start")) return;
    // Limits and waits are counted in updates of 10 ms, so 200 is two seconds of game time and
    // RunUpdates(30) is 0.3 seconds. The result is not checked: the picture is taken whether or
    // not the splash was seen.
    run.RunUntil([&] { return run.app->GetScene(Wexo::SCREEN_SPLASH) != nullptr; }, 200);
    run.RunUpdates(30);
    Shot(run, "splash");
    run.RunUntil([&] { return run.ShowsScreen(Wexo::SCREEN_LOADING); }, 3000);
    Shot(run, "loading");
    if (!Check(run, run.RunUntilHandOver(), "loading hand-over")) return;
    run.RunUpdates(60);
    Shot(run, "loading_done");
    Hover(run, run.app->GetScene(Wexo::SCREEN_LOADING)->mObjects, "btnClickHere", "loading_done_hover");
    if (!Check(run, run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"), "loading screen")) return;

    if (Check(run, run.WaitForDialog(kNameDialogId) != nullptr, "name dialog")) {
      Shot(run, "name_empty");
      run.Type(kLongName);
      run.RunUpdates(30);
      Shot(run, "name_long");
      // Pressed lets the button go away from it, so the dialog is still open afterwards and the
      // Return below is what confirms the name.
      Pressed(run, Objects(run, kNameDialogId), "btnYes", "name_ok_pressed");
      run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
    }
    if (!Check(run, run.WaitForScreen(Wexo::SCREEN_MAIN_MENU), "main menu")) return;
    // The name dialog may still be closing when the menu is already the current screen; the
    // pictures wait until no dialog is left over it.
    run.RunUntil([&] { return run.app->GetDialogCount() == 0; });
    run.RunUpdates(30);
    Shot(run, "main_menu_new_player");
    const Wexo::LayoutObjectList& menu = run.app->GetScene(Wexo::SCREEN_MAIN_MENU)->mObjects;
    Hover(run, menu, "btnStart", "main_menu_hover");
    Pressed(run, menu, "btnStart", "main_menu_pressed");

    OptionsDialogs(run, Wexo::SCREEN_MAIN_MENU, "btnOptions");
    CursorInEachMode(run);

    if (Check(run, run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnWelcome"), "players")) {
      if (Check(run, run.WaitForDialog(kPlayerDialogId) != nullptr, "players dialog")) {
        Shot(run, "players");
        Hover(run, Objects(run, kPlayerDialogId), "btnCreate", "players_hover");
        if (Check(run, run.ClickDialog(kPlayerDialogId, "btnCreate"), "new player")) {
          // The same name as the first player's is entered on purpose, to bring up the dialog for
          // a duplicate name.
          run.WaitForDialog(kNameDialogId);
          run.Type(kLongName);
          run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
          if (run.WaitForDialog(kDuplicateDialogId) != nullptr) {
            Shot(run, "name_taken");
            run.ClickDialog(kDuplicateDialogId, "btnOk");
          }
          // A second player under a name of its own.
          if (run.WaitForDialog(kNameDialogId, 300) != nullptr) {
            // The name dialog takes keys properly only once the duplicate dialog has faded out.
            // The refused name fills the field, so one character has to go before another fits:
            // "Maximilian Whiskers" becomes "Maximilian Whisker2".
            Settle(run);
            run.Press(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE);
            run.Type("2");
            run.Press(SDLK_RETURN, SDL_SCANCODE_RETURN);
          }
        }
        // The first name of the list chosen, then deleting it asked for.
        Settle(run);
        if (run.WaitForDialog(kPlayerDialogId) != nullptr) {
          // The row is hit by a fixed screen position, not by an object name, so a change to the
          // list's place in the layout needs new coordinates here and in the release below. Press
          // and release are injected with updates between them so that the game handles them as
          // two events.
          run.Inject(Wexo::headless::ButtonEvent(true, SDL_BUTTON_LEFT, 300, 212));
          run.RunUpdates(2);
          run.Inject(Wexo::headless::ButtonEvent(false, SDL_BUTTON_LEFT, 300, 212));
          run.RunUpdates(10);
          Shot(run, "players_chosen");
        }
        // When the players dialog is not open the delete step is passed over without counting a
        // failure; only a failed click on the button counts.
        if (run.OpenDialog(kPlayerDialogId) != nullptr &&
            Check(run, run.ClickDialog(kPlayerDialogId, "btnDelete"), "delete player")) {
          if (Check(run, run.WaitForDialog(kDeleteDialogId) != nullptr, "delete dialog")) {
            Shot(run, "delete_player");
            Hover(run, Objects(run, kDeleteDialogId), "btnNo", "delete_player_hover");
            // Answered with "No", so the delete dialog is shown but the list keeps its players for
            // the steps after it.
            run.ClickDialog(kDeleteDialogId, "btnNo");
          }
        }
        Settle(run);
        if (run.WaitForDialog(kPlayerDialogId) != nullptr) run.ClickDialog(kPlayerDialogId, "btnOk");
      }
      Check(run, CloseDialogs(run), "players closed");
    }

    if (Check(run, run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnScore"), "high scores")) {
      if (Check(run, run.WaitForDialog(kScoreDialogId) != nullptr, "score dialog")) {
        Shot(run, "scores_empty");
        if (Check(run, run.ClickDialog(kScoreDialogId, "btnClear"), "clear scores")) {
          if (run.WaitForDialog(kClearScoreDialogId) != nullptr) {
            Shot(run, "scores_clear");
            // Declined as well; only the question is wanted, and the score dialog underneath is
            // then closed by its own button.
            run.ClickDialog(kClearScoreDialogId, "btnNo");
          }
        }
        Settle(run);
        if (run.WaitForDialog(kScoreDialogId) != nullptr) run.ClickDialog(kScoreDialogId, "btnOk");
      }
      Check(run, CloseDialogs(run), "scores closed");
    }

    if (Check(run, run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnExit"), "exit")) {
      if (Check(run, run.WaitForDialog(kExitDialogId) != nullptr, "exit dialog")) {
        Shot(run, "quit");
        Hover(run, Objects(run, kExitDialogId), "btnYes", "quit_hover");
        // The rest of the session needs the game running, so the question is answered with "No".
        run.ClickDialog(kExitDialogId, "btnNo");
      }
    }

    if (Check(run, run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnShop"), "shop")) {
      // The tutorial may or may not come up before the shop, so it is photographed and closed when
      // seen and not reported when it is not.
      if (run.WaitForDialog(kShopTutorialDialogId) != nullptr) {
        Shot(run, "shop_tutorial");
        run.ClickDialog(kShopTutorialDialogId, "btnOk");
      }
      if (Check(run, run.WaitForScreen(Wexo::SCREEN_SHOP), "shop screen")) {
        run.RunUntil([&] { return run.app->GetDialogCount() == 0; });
        Shot(run, "shop");
        Hover(run, run.app->GetScene(Wexo::SCREEN_SHOP)->mObjects, "spr_btn_home", "shop_hover");
        run.ClickScreen(Wexo::SCREEN_SHOP, "button_menu");
      }
    }

    if (!Check(run, run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart"), "start")) return;
    if (Check(run, run.WaitForScreen(Wexo::SCREEN_STORY_INTRO), "opening story")) {
      run.RunUpdates(200);
      Shot(run, "story_intro");
      run.ClickScreen(Wexo::SCREEN_STORY_INTRO, "btnSkip");
    }
    if (!Check(run, run.WaitForScreen(Wexo::SCREEN_LOAD_LEVEL), "level loading")) return;
    run.RunUpdates(30);
    Shot(run, "level_loading_done");
    if (!Check(run, run.ClickScreen(Wexo::SCREEN_LOAD_LEVEL, "btnClickHere"), "level start")) return;
    if (!Check(run, run.WaitForScreen(Wexo::SCREEN_GAME), "level")) return;
    run.RunUpdates(20);
    Shot(run, "level_1-1_story");
    // The letterbox is in after a second; the first line stands until the player goes on.
    run.RunUpdates(130);
    Shot(run, "level_1-1_story_line");
    // The story may already be over or offer no skipping at this point; a missing or hidden button
    // is therefore no failure, and the click is left out.
    Wexo::sObject* skip = Wexo::FindObject("btnSkip", run.app->GetScene(Wexo::SCREEN_GAME)->mObjects);
    if (skip != nullptr && skip->mVisible) run.ClickScreen(Wexo::SCREEN_GAME, "btnSkip");
    run.RunUpdates(60);
    Shot(run, "level_1-1_caption");
    run.Press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    if (Check(run, run.WaitForDialog(Wexo::kGameMenuDialogId) != nullptr, "in-game menu")) {
      Shot(run, "game_menu");
      Hover(run, Objects(run, Wexo::kGameMenuDialogId), "btnMenu", "game_menu_hover");
      run.ClickDialog(Wexo::kGameMenuDialogId, "btnOk");
    }
    run.RunUntil([&] { return run.app->GetDialogCount() == 0; });
    // The cast gives null when the scene is missing or of another type, which is why every later
    // use of game tests it first.
    auto* game = dynamic_cast<Wexo::cGame*>(run.app->GetScene(Wexo::SCREEN_GAME));
    // The way to the gate, a picture every second of play.
    std::optional<Wexo::SolutionPlayer> way;
    // The player of the way can only be built from a parsed solution, hence the optional. Here a
    // missing way is a failure that ends the session, whereas CourseLevels simply skips such a
    // level.
    if (Wexo::Solution solution; ReadWay("1-1", solution)) way.emplace(std::move(solution));
    if (!Check(run, way.has_value(), "the way through 1-1")) return;
    // Called before each update, so the hero is steered during the waits inside RunUpdates too.
    // The address is compared with the current scene before game is used, because the pointer is
    // only good while that scene is the one shown. The function refers to locals of this method
    // and has to be removed before they go out of scope.
    run.app->beforeUpdate = [&] {
      if (game != nullptr && run.app->GetScene(Wexo::SCREEN_GAME) == game) way->Steer(*game);
    };
    // At most 90 seconds of play, 100 updates each. The dialog is tested again after the updates,
    // so if the result opens during second 40 the last walk picture is number 39. A level that has
    // ended in any way stops the loop after its picture.
    for (int second = 1; second <= 90 && run.OpenDialog(Wexo::kLevelUpDialogId) == nullptr; ++second) {
      run.RunUpdates(100);
      if (run.OpenDialog(Wexo::kLevelUpDialogId) != nullptr) break;
      Shot(run, "level_1-1_walk_" + std::to_string(second));
      if (game != nullptr && game->mEndState != 0) break;
    }
    // Steering ends here; the pictures of the gate and the result below are taken with no input
    // from the way.
    run.app->beforeUpdate = nullptr;
    CheckGround(run, *way, "1-1");
    run.RunUpdates(60);
    Shot(run, "level_1-1_gate");
    // Once every letter has flown in and holds.
    if (game != nullptr) run.RunUntil([&] { return game->mAllHold; }, 300);
    Shot(run, "level_1-1_gate_held");
    // The result dialog fading in over the level's last effects.
    if (run.RunUntil([&] { return run.app->GetDialog(Wexo::kLevelUpDialogId) != nullptr; }, 4000)) {
      run.RunUpdates(12);
      Shot(run, "level_result_appearing");
    }
    if (Check(run, run.WaitForDialog(Wexo::kLevelUpDialogId, 4000) != nullptr, "level result")) {
      Shot(run, "level_result");
      Hover(run, Objects(run, Wexo::kLevelUpDialogId), "btnNextLevel", "level_result_hover");
      // Its "Menu" opens the in-game menu over the finished level and its result.
      if (run.ClickDialog(Wexo::kLevelUpDialogId, "btnMenu") &&
          Check(run, run.WaitForDialog(Wexo::kGameMenuDialogId) != nullptr, "in-game menu over the result")) {
        Shot(run, "level_result_menu");
        run.ClickDialog(Wexo::kGameMenuDialogId, "btnOk");
        // The result dialog lies below the in-game menu, so the menu has to be gone completely
        // before "btnNextLevel" can be clicked.
        run.RunUntil([&] { return run.app->GetDialog(Wexo::kGameMenuDialogId) == nullptr; });
        run.WaitForDialog(Wexo::kLevelUpDialogId);
      }
      run.ClickDialog(Wexo::kLevelUpDialogId, "btnNextLevel");
    }
    if (!Check(run, run.WaitForScreen(Wexo::SCREEN_MAP), "world map")) return;
    WorldMap(run);
  }

  // A returning player with stars and money: the world map's points, their hover texts and the
  // bonus level's offer, and the shop with goods to buy.
  void ReturningPlayer() {
    // Prepares the saved data for this session. The profile is saved and then cleared from memory,
    // so that the game has to load it as it would any returning player's. Track and level count
    // from 0: track 1 and level 3 stand for level 2-4.
    SampleRunner run(data_, [] {
      Wexo::ClearProfiles();
      if (!Wexo::CreateProfile(kLongName, false, true)) return;
      Wexo::PlayerProfile& player = *Wexo::CurrentProfile();
      player.track = player.openTrack = 1;
      player.level = player.openLevel = 3;
      player.money = 3000;
      player.newGame = 0;
      Wexo::SaveProfiles();
      Wexo::ClearProfiles();
    });
    if (!Check(run, run.Start() && run.RunUntilHandOver(), "start")) return;
    if (!Check(run, run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"), "loading screen")) return;
    if (!Check(run, run.WaitForScreen(Wexo::SCREEN_MAIN_MENU), "main menu")) return;
    run.RunUpdates(30);
    Shot(run, "main_menu_returning");
    if (Check(run, run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnShop"), "shop")) {
      // Waits two seconds at most, since this player may not be shown the tutorial at all.
      if (run.WaitForDialog(kShopTutorialDialogId, 200) != nullptr) run.ClickDialog(kShopTutorialDialogId, "btnOk");
      if (Check(run, run.WaitForScreen(Wexo::SCREEN_SHOP), "shop screen")) {
        run.RunUntil([&] { return run.app->GetDialogCount() == 0; });
        Shot(run, "shop_money");
        Hover(run, run.app->GetScene(Wexo::SCREEN_SHOP)->mObjects, "spr_btn_home", "shop_money_hover");
        run.ClickScreen(Wexo::SCREEN_SHOP, "button_menu");
      }
    }
    if (!Check(run, run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnStart"), "start")) return;
    // For this player "btnStart" is expected to lead straight to the world map, where the new
    // player of the first session got the opening story.
    if (!Check(run, run.WaitForScreen(Wexo::SCREEN_MAP), "world map")) return;
    WorldMap(run);
  }

  // The designed levels played through the ways the build writes beside the data: a picture
  // every three seconds of play, the tutorial sign's page and the secret's message once shown,
  // and the gate. A level without a written way is skipped.
  void CourseLevels() {
    // Track and level count from 0 in the game and from 1 in the file names, so track 4 and level
    // 6 give "5-7". A false from ReadWay skips the level; a way that does not parse has already
    // been counted there.
    for (int track = 0; track < 5; ++track) {
      for (int level = 0; level < 9; ++level) {
        const std::string name = std::to_string(track + 1) + "-" + std::to_string(level + 1);
        Wexo::Solution solution;
        if (ReadWay(name, solution)) PlayCourse(track, level, name, std::move(solution));
      }
    }
  }

  // The way the build wrote for level `name` ("1-1"); false when it wrote none, or (counted as
  // a failure) when it does not parse.
  bool ReadWay(const std::string& name, Wexo::Solution& solution) {
    std::ifstream file(fs::path(WEXO_SAMPLE_SOLUTIONS_DIR) / ("map" + name + ".solution"), std::ios::binary);
    if (!file) return false;
    // The whole file is read in one go, in binary mode so that line ends reach the parser
    // unchanged.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    Wexo::TimelineError error;
    if (!Wexo::ParseSolution(text, solution, error)) {
      ++failures;
      std::fprintf(stderr, "gallery: the way through %s, line %d: %s\n", name.c_str(), error.line,
                   error.message.c_str());
      return false;
    }
    return true;
  }

  // Starts a new game with a player placed on this level, waits for the story to end, then lets
  // the way steer until the exit is reached or the update budget runs out. The ground and the
  // lives are checked whether or not the gate was reached, so a failed way reports all that went
  // wrong with it.
  void PlayCourse(int track, int level, const std::string& name, Wexo::Solution solution) {
    SampleRunner run(data_,
                     [track, level] { Wexo::headless::MakeProfileOnLevel(kLongName, track, level); });
    if (!Check(run, run.Start() && run.RunUntilHandOver(), "start")) return;
    if (!Check(run, run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"), "loading screen")) return;
    Wexo::cGame* game = run.PlayFromMainMenu();
    if (!Check(run, game != nullptr, "level screen")) return;
    run.RunUntil([&] { return game->mStoryDone; }, 2000);
    Wexo::SolutionPlayer player(std::move(solution));
    // One update is 10 ms of play, and the doubling leaves room for a slower run: a budget of
    // 45000 ms gives 4500 updates, doubled to 9000.
    const int updates = static_cast<int>(player.solution().budgetMs / 10) * 2;
    // Values from before the way starts. A secret is noticed by the count differing from this one,
    // and lives gained on the way do not hide behind an exact comparison: the check below asks
    // only that there are no fewer.
    const int secrets = game->mSecretsFound;
    const int lives = game->mLives;
    bool secretShown = false;
    bool tutorialShown = false;
    int picture = 0;
    // The way is steered before every update of the loop, those a picture waits for as well.
    run.app->beforeUpdate = [&] {
      if (run.app->GetScene(Wexo::SCREEN_GAME) == game) player.Steer(*game);
    };
    // The limit counts turns of this loop; the extra updates run for the tutorial and secret
    // pictures do not use it up. The first picture is taken at i = 299, after 300 turns or three
    // seconds, the next at 599. Both flags make sure the sign and the secret are photographed
    // once.
    for (int i = 0; i < updates && !game->IsExitReached(); ++i) {
      run.RunUpdates(1);
      if (i % 300 == 299) Shot(run, "level_" + name + "_way_" + std::to_string(++picture));
      if (!tutorialShown && game->IsTutorialShown()) {
        run.RunUpdates(30);
        Shot(run, "level_" + name + "_tutorial");
        tutorialShown = true;
      }
      if (!secretShown && game->mSecretsFound != secrets) {
        run.RunUpdates(60);
        Shot(run, "level_" + name + "_secret");
        secretShown = true;
      }
    }
    // The function refers to player and game, so it is taken out before the last pictures and
    // before either goes away.
    run.app->beforeUpdate = nullptr;
    CheckGround(run, player, name);
    Check(run, game->mLives >= lives, "every life kept through " + name);
    if (!Check(run, game->IsExitReached(), "the gate of " + name)) return;
    run.RunUpdates(60);
    Shot(run, "level_" + name + "_gate");
  }

  // The last level won: the final story, the win screen and a full score table of long names.
  void Ending() {
    // The player is placed on track 4, level 6, counted from 0, which is level 5-7, the way read
    // below. The score table is written here too, so that it is in place before the game starts.
    SampleRunner run(data_, [] {
      Wexo::ClearProfiles();
      if (!Wexo::CreateProfile(kLongName, false, true)) return;
      Wexo::PlayerProfile& player = *Wexo::CurrentProfile();
      player.track = player.openTrack = 4;
      player.level = player.openLevel = 6;
      player.money = 5000;
      player.newGame = 0;
      Wexo::SaveProfiles();
      Wexo::ClearProfiles();
      WriteFullScoreTable();
    });
    if (!Check(run, run.Start() && run.RunUntilHandOver(), "start")) return;
    if (!Check(run, run.ClickScreen(Wexo::SCREEN_LOADING, "btnClickHere"), "loading screen")) return;
    if (!Check(run, run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnScore"), "high scores")) return;
    if (Check(run, run.WaitForDialog(kScoreDialogId) != nullptr, "score dialog")) {
      Shot(run, "scores_full");
      run.ClickDialog(kScoreDialogId, "btnOk");
    }
    Wexo::cGame* game = run.PlayFromMainMenu();
    if (!Check(run, game != nullptr, "level")) return;
    // The last level is played by its way through, steered before every update of the loop.
    Wexo::Solution solution;
    if (!Check(run, ReadWay("5-7", solution), "the way through 5-7")) return;
    Wexo::SolutionPlayer player(std::move(solution));
    run.app->beforeUpdate = [&] {
      if (run.app->GetScene(Wexo::SCREEN_GAME) == game) player.Steer(*game);
    };
    // Stops as soon as the game counts as won, or after twice the way's budget. The outcome is not
    // checked here: a way that fails shows up at the wait for the final story.
    run.RunUntil([&] { return game->mEndState == Wexo::END_GAME_WON; },
                 static_cast<int>(player.solution().budgetMs / 10) * 2);
    run.app->beforeUpdate = nullptr;
    CheckGround(run, player, "5-7");
    if (!Check(run, run.RunUntil([&] { return run.ShowsScreen(Wexo::SCREEN_FINAL); }, 3000), "final story")) return;
    run.RunUpdates(200);
    Shot(run, "final_story");
    // Clicks the middle of the picture until the win screen comes. Each turn takes 42 updates, so
    // 200 turns allow about 84 seconds of story. The screen is tested before each click, so no
    // click is sent once the win screen is showing.
    for (int i = 0; i < 200 && !run.ShowsScreen(Wexo::SCREEN_WIN); ++i) {
      run.Inject(Wexo::headless::ButtonEvent(true, SDL_BUTTON_LEFT, 400, 300));
      run.RunUpdates(2);
      run.Inject(Wexo::headless::ButtonEvent(false, SDL_BUTTON_LEFT, 400, 300));
      run.RunUpdates(40);
    }
    if (!Check(run, run.WaitForScreen(Wexo::SCREEN_WIN), "win screen")) return;
    run.RunUpdates(100);
    Shot(run, "win");
    Hover(run, run.app->GetScene(Wexo::SCREEN_WIN)->mObjects, "btnContinue", "win_hover");
    if (!Check(run, run.ClickScreen(Wexo::SCREEN_WIN, "btnContinue"), "continue")) return;
    if (Check(run, run.WaitForDialog(kScoreDialogId) != nullptr, "new high score")) {
      run.RunUpdates(30);
      Shot(run, "scores_new_entry");
    }
  }

 private:
  // The pointer over a main menu button in a window and in full screen, and the options as
  // they open after Alt+Enter switched the mode.
  void CursorInEachMode(SampleRunner& run) {
    const Wexo::LayoutObjectList& menu = run.app->GetScene(Wexo::SCREEN_MAIN_MENU)->mObjects;
    const bool startedWindowed = run.app->windowed;
    // The window comes first, then full screen, and the mode is switched only where it differs.
    // Starting in a window, the first turn switches nothing and the second goes to full screen;
    // starting in full screen, both turns switch. The options picture is taken only after a
    // switch, so its set depends on the starting mode.
    for (const bool windowed : {true, false}) {
      const std::string mode = windowed ? "window" : "full_screen";
      if (run.app->windowed != windowed) {
        SwitchMode(run);
        if (Check(run, run.ClickScreen(Wexo::SCREEN_MAIN_MENU, "btnOptions"), "options after Alt+Enter") &&
            run.WaitForDialog(kOptionsDialogId) != nullptr) {
          Shot(run, "options_after_alt_enter_" + mode);
          run.ClickDialog(kOptionsDialogId, "btnOk");
          Check(run, CloseDialogs(run), "options closed");
        }
      }
      // The tip just inside the button's upper left corner.
      const Wexo::sObject* start = Wexo::FindObject("btnStart", menu);
      if (!Check(run, start != nullptr, "object btnStart")) return;
      run.Inject(Wexo::headless::MotionEvent(start->mX + 2, start->mY + 2));
      run.RunUpdates(2);
      // The cursor pass is run by hand after the motion has been handled, and the updates that
      // follow let the button's hover state show before the picture.
      run.app->RunCursorPass();
      run.RunUpdates(20);
      Shot(run, "cursor_on_button_" + mode);
    }
    // Puts back the mode the session began in, so that later pictures do not depend on this
    // method. The pointer is then parked in the corner, away from the button.
    if (run.app->windowed != startedWindowed) SwitchMode(run);
    run.Inject(Wexo::headless::MotionEvent(2, 2));
    run.RunUpdates(2);
  }

  // Alt+Enter, pressed as a player does.
  static void SwitchMode(SampleRunner& run) {
    // The Alt modifier is sent with both the press and the release, with updates between them, so
    // the release is not taken for a plain Return.
    run.Inject(Wexo::headless::KeyEvent(true, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
    run.RunUpdates(2);
    run.Inject(Wexo::headless::KeyEvent(false, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT));
    run.RunUpdates(2);
  }

  // Works from any screen whose button opens the options. Each dialog opened from the options is
  // left by its own button, and the options are waited for again before the next click, because
  // the dialogs lie on top of each other.
  void OptionsDialogs(SampleRunner& run, int screen, const char* button) {
    if (!Check(run, run.ClickScreen(screen, button), "options")) return;
    if (!Check(run, run.WaitForDialog(kOptionsDialogId) != nullptr, "options dialog")) return;
    Shot(run, "options");
    const Wexo::LayoutObjectList& options = Objects(run, kOptionsDialogId);
    Hover(run, options, "btnChkScreen", "options_hover_check");
    Hover(run, options, "barMusic", "options_hover_music");
    run.ClickOn(options, "btnChkCursor");
    Shot(run, "options_cursor_checked");
    // A second click puts the cursor setting back, so the rest of the session runs as it began.
    run.ClickOn(options, "btnChkCursor");
    if (Check(run, run.ClickDialog(kOptionsDialogId, "btnControls"), "controls")) {
      if (Check(run, run.WaitForDialog(kControlsDialogId) != nullptr, "controls dialog")) {
        Shot(run, "controls");
        Hover(run, Objects(run, kControlsDialogId), "btnJump", "controls_hover");
        if (run.ClickDialog(kControlsDialogId, "btnJump") && run.WaitForDialog(kKeyChangeDialogId) != nullptr) {
          Shot(run, "key_change");
          run.Press(SDLK_SPACE, SDL_SCANCODE_SPACE);
          Shot(run, "key_change_space");
          // Space is entered only for the picture; the dialog is left by "btnNo" and not
          // confirmed.
          Check(run, run.ClickDialog(kKeyChangeDialogId, "btnNo"), "key change back");
          // The controls dialog below gets its click only once this one is gone, not merely
          // closing.
          Check(run, run.RunUntil([&] { return run.app->GetDialog(kKeyChangeDialogId) == nullptr; }, 300), "key change closed");
        }
        if (run.WaitForDialog(kControlsDialogId) != nullptr) run.ClickDialog(kControlsDialogId, "btnOk");
      }
    }
    if (run.WaitForDialog(kOptionsDialogId) != nullptr && Check(run, run.ClickDialog(kOptionsDialogId, "btnCredits"), "credits")) {
      if (run.WaitForDialog(kCreditsDialogId) != nullptr) {
        Shot(run, "credits");
        run.ClickDialog(kCreditsDialogId, "btnOk");
      }
    }
    if (run.WaitForDialog(kOptionsDialogId) != nullptr) run.ClickDialog(kOptionsDialogId, "btnOk");
    Check(run, CloseDialogs(run), "options closed");
  }

  // Escape on whatever dialog a step left open.
  // Until no dialog fades in or out: a closing dialog still takes the keys and clicks meant for
  // the one below it.
  static void Settle(SampleRunner& run) {
    // Ids without a dialog count as settled, and so do dialogs of another type. After 300 updates,
    // three seconds, it returns even if something is still fading, so the callers test for the
    // dialog they need afterwards.
    run.RunUntil([&] {
      for (int id = kExitDialogId; id <= kKeyChangeDialogId; ++id) {
        auto* dialog = dynamic_cast<Wexo::CBaseDialog*>(run.app->GetDialog(id));
        if (dialog != nullptr && dialog->mFade.mMode != Wexo::DialogFade::IDLE) return false;
      }
      return true;
    }, 300);
  }

  static bool CloseDialogs(SampleRunner& run) {
    for (int tries = 0; tries < 6; ++tries) {
      // The wait comes before the key, so a dialog that is already closing gets up to a second to
      // go and Escape is not wasted on it. With dialogs stacked up, each further try closes the
      // next one.
      if (run.RunUntil([&] { return run.app->GetDialogCount() == 0; }, 100)) return true;
      // The credits close only by their button.
      if (run.OpenDialog(kCreditsDialogId) != nullptr) {
        run.ClickDialog(kCreditsDialogId, "btnOk");
        continue;
      }
      run.Press(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE);
    }
    return false;
  }

  void WorldMap(SampleRunner& run) {
    auto* map = dynamic_cast<Wexo::CMapMenu*>(run.app->GetScene(Wexo::SCREEN_MAP));
    if (!Check(run, map != nullptr && map->mPoints != nullptr, "world map points")) return;
    // Until the map has settled, the points' screen positions could still change and the pointer
    // would miss them.
    run.RunUntil([&] { return map->mSettled; }, 2000);
    run.RunUpdates(30);
    Shot(run, "map");
    int hovered = 0;
    // The children include objects that are no map points; those are passed over without using up
    // a picture number, so the hover pictures are numbered 1, 2, 3 without gaps.
    for (Wexo::cInstance* child : map->mPoints->mChildren) {
      auto* point = dynamic_cast<Wexo::cMapPoint*>(child);
      if (point == nullptr) continue;
      const Wexo::FPoint at = map->PointScreenPosition(*point);
      run.Inject(Wexo::headless::MotionEvent(static_cast<int>(at.mX), static_cast<int>(at.mY)));
      run.RunUpdates(20);
      Shot(run, "map_hover_" + std::to_string(++hovered));
    }
    // A click on each bonus point offers it for stars, or says there are not enough.
    for (Wexo::cInstance* child : map->mPoints->mChildren) {
      auto* point = dynamic_cast<Wexo::cMapPoint*>(child);
      // Only a point with a star cost is a bonus level. The loop ends at the first one that opens
      // either dialog, so one of the two pictures is taken, depending on the player's stars. A
      // point that opens neither is passed over and the next is tried.
      if (point == nullptr || point->mStarCost <= 0) continue;
      const Wexo::FPoint at = map->PointScreenPosition(*point);
      const int x = static_cast<int>(at.mX);
      const int y = static_cast<int>(at.mY);
      run.Inject(Wexo::headless::MotionEvent(x, y));
      run.RunUpdates(2);
      run.Inject(Wexo::headless::ButtonEvent(true, SDL_BUTTON_LEFT, x, y));
      run.RunUpdates(2);
      run.Inject(Wexo::headless::ButtonEvent(false, SDL_BUTTON_LEFT, x, y));
      run.RunUpdates(30);
      if (run.OpenDialog(Wexo::CDialogBuyLevel::kDialogId) != nullptr) {
        Shot(run, "map_buy_level");
        Hover(run, Objects(run, Wexo::CDialogBuyLevel::kDialogId), "btnYes", "map_buy_level_hover");
        run.ClickDialog(Wexo::CDialogBuyLevel::kDialogId, "btnNo");
        break;
      }
      if (run.OpenDialog(kNotStarDialogId) != nullptr) {
        Shot(run, "map_not_enough_stars");
        run.ClickDialog(kNotStarDialogId, "btnOk");
        break;
      }
    }
    // The offer has to be gone before the pointer goes to the play button below it.
    run.RunUntil([&] { return run.app->GetDialogCount() == 0; });
    Hover(run, map->mObjects, "btnPlay", "map_play_hover");
  }

  // Ten entries of names as long as the table takes, the lowest still above the player's money.
  static void WriteFullScoreTable() {
    std::string bytes;
    for (int i = 0; i < Wexo::kHighScoreCount; ++i) {
      // Lengths run from 12 to 19 characters and start again after eight entries. Entry 1 gets 13
      // characters, "Maximilian Wh", and the score 999999 - 11111 = 988888. Each name is then
      // filled up with zero bytes to the fixed field size, so that every record is equally long.
      std::string name = std::string(kLongName).substr(0, static_cast<std::size_t>(12 + i % 8));
      name.resize(Wexo::kHighScoreNameSize, '\0');
      bytes += name;
      const std::uint32_t score = 999999u - static_cast<std::uint32_t>(i) * 11111u;
      // The score follows the name as four bytes, lowest first, whatever the machine's own byte
      // order: 988888 is 0x000F16D8 and is written as D8 16 0F 00.
      for (int shift = 0; shift < 32; shift += 8) bytes += static_cast<char>((score >> shift) & 0xFFu);
    }
    std::ofstream(Wexo::kHighScoreFileName, std::ios::binary) << bytes;
  }

  static const Wexo::LayoutObjectList& Objects(SampleRunner& run, int dialog) {
    // Stands in when the dialog is not open, so callers always get a valid reference. Looking up a
    // button in it finds nothing, which Hover and Pressed then report as an object not reached. A
    // list from an open dialog belongs to that dialog and must not be used after it has closed.
    static const Wexo::LayoutObjectList kNone;
    Wexo::CBaseDialog* open = run.OpenDialog(dialog);
    return open == nullptr ? kNone : open->mObjects;
  }

  // A way played through a level never left the hero inside the ground.
  void CheckGround(SampleRunner& run, const Wexo::SolutionPlayer& way, const std::string& level) {
    if (!way.GroundBreachSeen()) return;
    // Check prints run.failure as its reason, so the description of the breach is put there first.
    run.failure = way.GroundBreachSeen()->Text();
    Check(run, false, "the hero out of the ground through " + level);
  }

  // Hands back the result it was given, so a step can be counted, reported and branched on in one
  // expression. The step runs before this is called, which means run.failure already describes
  // that step.
  bool Check(SampleRunner& run, bool reached, const std::string& step) {
    if (!reached) {
      ++failures;
      std::fprintf(stderr, "gallery: %s not reached (%s)\n", step.c_str(), run.failure.c_str());
    }
    return reached;
  }

  // Gives the middle of a visible object; x and y are left alone when it returns false. An object
  // at 100 with a width of 51 gives 125, the half being rounded down. A hidden object is treated
  // like a missing one.
  static bool Centre(const Wexo::LayoutObjectList& objects, const char* name, int& x, int& y) {
    Wexo::sObject* object = Wexo::FindObject(name, objects);
    if (object == nullptr || !object->mVisible) return false;
    x = object->mX + object->mWidth / 2;
    y = object->mY + object->mHeight / 2;
    return true;
  }

  void Hover(SampleRunner& run, const Wexo::LayoutObjectList& objects, const char* name, const std::string& shot) {
    int x = 0;
    int y = 0;
    if (!Check(run, Centre(objects, name, x, y), std::string("object ") + name)) return;
    run.Inject(Wexo::headless::MotionEvent(x, y));
    run.RunUpdates(20);
    Shot(run, shot);
    // The pointer goes back to the corner so that the next picture does not show this object still
    // lit up.
    run.Inject(Wexo::headless::MotionEvent(2, 2));
    run.RunUpdates(2);
  }

  // Held down over the object, then let go away from it, so nothing is chosen.
  void Pressed(SampleRunner& run, const Wexo::LayoutObjectList& objects, const char* name, const std::string& shot) {
    int x = 0;
    int y = 0;
    if (!Check(run, Centre(objects, name, x, y), std::string("object ") + name)) return;
    run.Inject(Wexo::headless::MotionEvent(x, y));
    run.RunUpdates(2);
    run.Inject(Wexo::headless::ButtonEvent(true, SDL_BUTTON_LEFT, x, y));
    run.RunUpdates(10);
    Shot(run, shot);
    // The motion carries the left button as held, so the game sees a drag off the object. The
    // release then comes in the corner, and the object gets no click.
    run.Inject(Wexo::headless::MotionEvent(2, 2, SDL_BUTTON_LMASK));
    run.RunUpdates(2);
    run.Inject(Wexo::headless::ButtonEvent(false, SDL_BUTTON_LEFT, 2, 2));
    run.RunUpdates(2);
  }

  void Shot(SampleRunner& run, const std::string& name) {
    // Takes the current frame, or else the last one the host received, and writes it as the next
    // numbered file. A step without any frame is counted and uses up no number.
    w32::testing::NullHostSession::Frame frame = run.FreshFrame();
    // While the start-up loading runs, the loading thread presents its frames by the wall clock.
    if (frame.width <= 0) {
      std::vector<w32::testing::NullHostSession::Frame> frames = run.sandbox.host.Frames();
      if (!frames.empty()) frame = std::move(frames.back());
    }
    if (!Check(run, frame.width > 0 && frame.height > 0, "a frame for " + name)) return;
    ImageLib::Image image;
    image.mWidth = frame.width;
    image.mHeight = frame.height;
    image.mBits = new std::uint32_t[frame.pixels.size()];
    // The top byte is set to full alpha so the PNG comes out opaque: 0x00123456 becomes
    // 0xFF123456.
    for (std::size_t i = 0; i < frame.pixels.size(); ++i) image.mBits[i] = frame.pixels[i] | 0xFF000000u;
    char number[16];
    // The number runs on through all sessions, so sorting the folder by name gives the order in
    // which the pictures were taken: the seventh starts with "007_".
    std::snprintf(number, sizeof number, "%03d_", ++shots_);
    const std::string path = (out_ / (number + name + ".png")).string();
    if (!ImageLib::WritePngFile(path, &image)) {
      ++failures;
      std::fprintf(stderr, "gallery: cannot write %s\n", path.c_str());
    }
  }

  fs::path out_;
  std::string data_;
  int shots_ = 0;
};

}  // namespace

// Returns 2 when the arguments or folders are unusable and nothing was run, 1 when a step failed
// or an exception ended the run, and 0 otherwise.
int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: gallery OUTDIR [DATADIR]\n");
    return 2;
  }
  std::error_code error;
  const fs::path out = fs::absolute(argv[1], error);
  // create_directories returns false for a folder that already exists, so its result is dropped
  // and only the error code decides. An existing OUTDIR is therefore accepted.
  if (error || (fs::create_directories(out, error), error)) {
    std::fprintf(stderr, "gallery: cannot make %s\n", argv[1]);
    return 2;
  }
  const std::string data = fs::absolute(argc == 3 ? argv[2] : WEXO_FIRST_DATA_DIR).string();
  if (!fs::is_directory(data)) {
    std::fprintf(stderr, "gallery: no data folder %s\n", data.c_str());
    return 2;
  }
  Gallery gallery(out, data);
  // An exception ends the remaining sessions too, while a step that fails only through Check lets
  // the next session start. The pictures written up to then stay in OUTDIR.
  try {
    gallery.FirstSession();
    gallery.ReturningPlayer();
    gallery.CourseLevels();
    gallery.Ending();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "gallery: %s\n", e.what());
    return 1;
  }
  return gallery.failures == 0 ? 0 : 1;
}
