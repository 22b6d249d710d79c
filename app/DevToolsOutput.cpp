// The developer tools that write files or draw: the numbered screenshot, the image dump with
// its HTML index, the corner overlays and the video statistics. All run on the main thread and
// fail quietly: a missing display, unreadable pixels or an unwritable folder leave no file and
// no message.

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/DevTools.h"
#include "app/WexoAppBase.h"
#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "display/TextureGrid.h"
#include "graphics/Color.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "graphics/SysFont.h"
#include "platform/w32/crt_kernel.h"
#include "platform/w32/files.h"
#include "platform/w32/kernel.h"
#include "platform/w32/user.h"
#include "base/AtomicFile.h"
#include "base/FileUtils.h"
#include "base/HighResTimer.h"
#include "formats/ImageLib.h"
#include "base/StringUtils.h"
#include "sound/SoundManager.h"

namespace Wexo {

namespace {

constexpr int kThumbnailSide = 64;
// The overlay pictures have a fixed width, so their place at the right edge does not move with the
// length of the text.
constexpr int kOverlayWidth = 50;
constexpr int kOverlayMargin = 10;

// Sizes are summed in 64 bits and shown saturated, as the thousands text takes an int.
std::string Thousands(std::int64_t value) {
  return FormatThousands(static_cast<int>(std::min<std::int64_t>(value, INT_MAX)));
}

// The texture formats in the order the statistics list them, with their names there.
struct TextureFormatName {
  int format;
  const char* name;
};
// ShowVideoStats keeps its counters in arrays parallel to this table, so a format added here gets
// its own line there without further changes.
constexpr TextureFormatName kTextureFormatNames[] = {
    {TEXFMT_A8R8G8B8, "A8R8G8B8"},
    {TEXFMT_A4R4G4B4, "A4R4G4B4"},
    {TEXFMT_R5G6B5, "R5G6B5"},
    {TEXFMT_PALETTE8, "Palette8"},
};

// Empty for a grid that has no format (its last build failed).
const char* NameOfTextureFormat(int format) {
  for (const TextureFormatName& entry : kTextureFormatNames) {
    if (entry.format == format) return entry.name;
  }
  return "";
}

// A decoded picture holding a copy of `count` words.
std::unique_ptr<ImageLib::Image> PictureOf(const std::uint32_t* pixels, int width, int height) {
  auto picture = std::make_unique<ImageLib::Image>();
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  // The picture gets its own copy because it has to outlive the pixels passed in, which belong to
  // a temporary image or a local vector. Width and height must be positive: a negative one would
  // turn into a huge count.
  picture->mBits = new std::uint32_t[count];
  std::memcpy(picture->mBits, pixels, count * sizeof(std::uint32_t));
  picture->mWidth = width;
  picture->mHeight = height;
  return picture;
}

// The parts of an image in memory, in bytes; 0 for a part it does not have.
struct ImageParts {
  std::int64_t bits = 0;
  std::int64_t palette = 0;
  std::int64_t surface = 0;
  std::int64_t texture = 0;
  std::int64_t nativeAlpha = 0;
  std::int64_t alphaRuns = 0;
  std::int64_t additiveRuns = 0;
  // Used only where `texture` is above 0, and left out of Total().
  int textureFormat = 0;

  std::int64_t Total() const {
    return bits + palette + surface + texture + nativeAlpha + alphaRuns + additiveRuns;
  }
};

// Works the sizes out from the dimensions and from which buffers exist, rather than measuring
// allocations. A 100 x 50 image has 5000 pixels: 20000 bytes of `bits`, or 6024 in palette form. A
// surface counts as four bytes per pixel whatever its real depth; only the texture figures come
// from elsewhere, from TextureUseOf.
ImageParts PartsOf(const MemoryImage& image) {
  const std::int64_t pixels = std::int64_t{image.mWidth} * image.mHeight;
  ImageParts parts;
  if (image.mBits != nullptr) parts.bits = pixels * 4;
  if (image.mPalette != nullptr) parts.palette = pixels + 1024;
  // A plain MemoryImage has no surface, so the cast gives null and the part stays 0.
  const auto* surfaceImage = dynamic_cast<const DDImage*>(&image);
  if (surfaceImage != nullptr && surfaceImage->mSurface != nullptr) parts.surface = pixels * 4;
  const TextureUse textures = TextureUseOf(image);
  parts.texture = textures.bytes;
  parts.textureFormat = textures.format;
  if (image.mNativePixels != nullptr) {
    // With a palette this part has a fixed size, independent of the number of pixels.
    parts.nativeAlpha = image.mPalette != nullptr ? 1024 : pixels * 4;
  }
  if (image.mAlphaRuns != nullptr) parts.alphaRuns = pixels;
  if (image.mAdditiveRuns != nullptr) parts.additiveRuns = pixels;
  return parts;
}

std::string Cell(const std::string& text) { return "<TD>" + text + "</TD>"; }

// The non-breaking space gives the cell content, as browsers may draw no border around an empty
// one.
const char kEmptyCell[] = "<TD>&nbsp;</TD>";

std::string SizeCell(const char* label, std::int64_t bytes) {
  return bytes > 0 ? Cell(std::string(label) + "<BR>" + Thousands(bytes)) : kEmptyCell;
}

std::string FlagCell(const char* label, bool on) { return on ? Cell(label) : kEmptyCell; }

// The image is borrowed, not owned, so a row is valid only while the lock of the image set is
// held. The parts are worked out once, so that sorting, row and totals agree.
struct DumpRow {
  MemoryImage* image = nullptr;
  ImageParts parts;
};

// Writes fourteen cells, in an order TotalsHtml has to match; a column added here needs its
// counterpart there. The links are relative and must follow the names WriteDumpFiles uses: index 7
// refers to img0007.png and thumb0007.jpg in the folder of the index page.
std::string RowHtml(int index, const DumpRow& row) {
  const MemoryImage& image = *row.image;
  std::string html = "<TR>";
  html += FormatString("<TD><A HREF=img%04d.png><IMG SRC=thumb%04d.jpg WIDTH=%d HEIGHT=%d></A></TD>",
                       index, index, kThumbnailSide, kThumbnailSide);
  html += "<TD ALIGN=RIGHT>" +
          FormatString("%d x %d<BR>%s bytes", image.mWidth, image.mHeight,
                       Thousands(row.parts.Total()).c_str()) +
          "</TD>";
  html += SizeCell("mBits", row.parts.bits);
  html += SizeCell("Palletized", row.parts.palette);
  html += SizeCell("DDSurface", row.parts.surface);
  html += row.parts.texture > 0 ? Cell(std::string("Texture<BR>") +
                                        NameOfTextureFormat(row.parts.textureFormat) + "<BR>" +
                                        Thousands(row.parts.texture))
                                 : kEmptyCell;
  html += FlagCell("Volatile", image.mTransient);
  html += FlagCell("Forced", image.mAlphaFlagsForced);
  html += FlagCell("HasAlpha", image.mHasPartialAlpha);
  html += FlagCell("HasTrans", image.mHasClearPixels);
  html += SizeCell("NativeAlpha", row.parts.nativeAlpha);
  html += SizeCell("RLAlpha", row.parts.alphaRuns);
  html += SizeCell("RLAdditive", row.parts.additiveRuns);
  html += image.mFilePath.empty() ? std::string(kEmptyCell) : Cell(image.mFilePath);
  html += "</TR>";
  return html;
}

std::string TotalsHtml(const std::vector<DumpRow>& rows) {
  ImageParts sum;
  for (const DumpRow& row : rows) {
    sum.bits += row.parts.bits;
    sum.palette += row.parts.palette;
    sum.surface += row.parts.surface;
    sum.texture += row.parts.texture;
    sum.nativeAlpha += row.parts.nativeAlpha;
    sum.alphaRuns += row.parts.alphaRuns;
    sum.additiveRuns += row.parts.additiveRuns;
  }
  // Unlike SizeCell, this shows a zero sum as a number instead of an empty cell.
  auto total = [](std::int64_t value) { return Cell(Thousands(value)); };
  std::string html = "<TR><TD>Totals</TD>";
  html += "<TD ALIGN=RIGHT>" + Thousands(sum.Total()) + "</TD>";
  html += total(sum.bits) + total(sum.palette) + total(sum.surface) + total(sum.texture);
  // Stands under the four flag columns, which have nothing to add up; the single empty cell
  // further down stands under the file path.
  for (int flag = 0; flag < 4; ++flag) html += kEmptyCell;
  html += total(sum.nativeAlpha) + total(sum.alphaRuns) + total(sum.additiveRuns);
  html += kEmptyCell;
  html += "</TR>";
  return html;
}

// Writes the image's thumbnail and whole picture; nothing for an image without pixels.
void WriteDumpFiles(const std::string& folder, int index, MemoryImage* image) {
  const int width = image->mWidth;
  const int height = image->mHeight;
  // The image keeps its row in the index page even when it gets no files, here and at the returns
  // below.
  if (width <= 0 || height <= 0) return;
  // The pixels come from a copy: taken from the image itself they would replace its palette form
  // and bring back pixels it dropped in favour of its textures.
  MemoryImage copy(*image);
  if (copy.mBits == nullptr && copy.mPalette == nullptr) return;  // nothing could be read
  const std::uint32_t* pixels = copy.GetPixels();
  if (pixels == nullptr) return;
  std::unique_ptr<ImageLib::Image> whole = PictureOf(pixels, width, height);

  std::vector<std::uint32_t> thumb(static_cast<std::size_t>(kThumbnailSide) * kThumbnailSide);
  for (int r = 0; r < kThumbnailSide; ++r) {
    const std::uint32_t* sourceRow =
        whole->mBits + static_cast<std::size_t>(ThumbnailSource(r, height)) * width;
    for (int c = 0; c < kThumbnailSide; ++c) {
      thumb[static_cast<std::size_t>(r) * kThumbnailSide + c] = sourceRow[ThumbnailSource(c, width)];
    }
  }
  std::unique_ptr<ImageLib::Image> small = PictureOf(thumb.data(), kThumbnailSide, kThumbnailSide);
  ImageLib::WriteJpegFile(folder + FormatString("thumb%04d.jpg", index), small.get());
  ImageLib::WritePngFile(folder + FormatString("img%04d.png", index), whole.get());
}

// Fills the picture black and writes the text in white, made at first use for the font.
void RedrawOverlayImage(DDInterface* display, DDImage*& image, Font* font,
                        const std::string& text) {
  // `image` refers to the caller's pointer, so the new picture is kept for later calls. Its height
  // comes from the font of the first call and stays: the frame-rate and mouse overlays share one
  // picture, so their fonts should be of the same height.
  if (image == nullptr) {
    image = new DDImage(display);
    image->Create(kOverlayWidth, font->GetHeight() + 4);
  }
  Graphics g(image);
  g.SetColor(Color(0, 0, 0));
  // The whole picture is filled first, otherwise the previous text would show through the new one.
  g.FillRect(0, 0, image->mWidth, image->mHeight);
  g.SetFont(font);
  g.SetColor(Color(255, 255, 255));
  g.DrawString(text, 2, font->GetAscent());
}

}  // namespace

// Defined here because DevTools.h only forward-declares the image and font types, and deleting
// them needs the full definitions. Pointers of overlays never drawn are still null, which delete
// ignores.
DevOverlayState::~DevOverlayState() {
  delete cornerImage;
  delete demoTimeImage;
  delete fpsFont;
  delete mouseFont;
  delete demoTimeFont;
}

void ShowDeveloperBox(WexoAppBase& app, const std::string& text, const std::string& caption) {
  // Only playback outside screen saver mode takes the direct route below; everything else uses the
  // application's own message box.
  if (!app.playingDemo || app.screenSaverMode) {
    app.ShowMessageBoxA(text, caption, w32::MB_OK);
    return;
  }
  app.BeginSystemDialog();
  w32::MessageBoxA(app.mainWindow, text.c_str(), caption.c_str(), w32::MB_OK);
  // The flag is reset by hand because this box was opened without the application's
  // ShowMessageBoxA.
  app.systemDialogShown = false;
  app.ResyncTiming();
}

// Reads the number after the prefix and ignores what follows it, so the extension is not checked
// here; TakeScreenshot searches for *.png only. "Image0012.png" gives 12, while "image.png" and
// "image-3.png" give -1.
int ScreenshotNumber(const std::string& fileName) {
  static const char kPrefix[] = "image";
  const std::size_t prefixLength = sizeof kPrefix - 1;
  if (fileName.size() <= prefixLength ||
      ToLowerCopy(fileName.substr(0, prefixLength)) != kPrefix) {
    return -1;
  }
  std::size_t i = prefixLength;
  bool negative = false;
  // Reading this character needs no further check, as the size test above made sure that something
  // follows the prefix.
  if (fileName[i] == '+' || fileName[i] == '-') negative = fileName[i++] == '-';
  std::int64_t value = 0;
  std::size_t digits = 0;
  for (; i < fileName.size() && fileName[i] >= '0' && fileName[i] <= '9'; ++i, ++digits) {
    value = value * 10 + (fileName[i] - '0');
    // INT_MAX itself is refused too, since the caller adds 1 to the largest number found.
    // Returning at once also keeps a long row of digits from overflowing the 64-bit value.
    if (value >= INT_MAX) return -1;
  }
  if (digits == 0 || negative) return -1;
  return static_cast<int>(value);
}

// Samples the middle of each of the 64 steps. For a side of 640, index 0 gives 1 x 640 / 2 / 64 =
// 5 and index 63 gives 127 x 640 / 2 / 64 = 635. The result stays below `size` for indexes 0 to
// 63, and a side of 1 always gives 0.
int ThumbnailSource(int index, int size) {
  // floor((index + 0.5) x size) / 64, in integers.
  return static_cast<int>((std::int64_t{2} * index + 1) * size / 2 / kThumbnailSide);
}

// Numbers the file one above the highest already in the folder, then reads the back buffer through
// a separate image and writes the copy as PNG. Any step that fails returns without a file, and
// since the number is only worked out from the folder, none is used up.
void WexoAppBase::TakeScreenshot() {
  if (display == nullptr) return;
  DDImage* screen = display->GetBackBufferImage();
  if (screen == nullptr || screen->mSurface == nullptr) return;

  const std::string folder = GetDataFolder() + "_screenshots";
  MakeDirectories(folder);
  const std::string prefix = folder + "/";
  // Starting at 0 makes the first file image1.png and lets the -1 of unrelated names drop out of
  // the maximum.
  int largest = 0;
  w32::WIN32_FIND_DATAA entry;
  const w32::HANDLE search = w32::FindFirstFileA((prefix + "*.png").c_str(), &entry);
  if (search != w32::INVALID_HANDLE_VALUE) {
    // FindFirstFileA has already filled the first entry, so it is examined before the next one is
    // asked for. With image1.png, image7.png and a file of another name the new one is image8.png;
    // gaps are not filled.
    do {
      largest = std::max(largest, ScreenshotNumber(entry.cFileName));
    } while (w32::FindNextFileA(search, &entry));
    w32::FindClose(search);
  }
  const std::string path = prefix + "image" + std::to_string(largest + 1) + ".png";

  // Memory drawing the surface has not seen yet is copied onto it first.
  screen->FlushToSurface();
  std::unique_ptr<ImageLib::Image> picture;
  {
    // A second image on the same surface is read instead of `screen`, so fetching the pixels does
    // not change the state of the back buffer's own image. The block ends its life before the file
    // is encoded; `picture` has its own copy by then.
    DDImage shot(display);
    if (shot.SetSurface(screen->mSurface) != w32::DD_OK) return;
    const std::uint32_t* pixels = shot.GetPixels();
    if (pixels == nullptr || shot.mWidth <= 0 || shot.mHeight <= 0) return;
    picture = PictureOf(pixels, shot.mWidth, shot.mHeight);
  }
  ImageLib::WritePngFile(path, picture.get());
  ResyncTiming();
}

// Lists the registered images by size in an HTML page, with a thumbnail and a full picture of each
// that can be read. Rows are collected first and files written afterwards, so `images_` is not
// being iterated while WriteDumpFiles makes its temporary image copies.
void WexoAppBase::DumpImages() {
  const std::string folder = GetDataFolder() + "_dump";
  // The old dump goes first: file names are plain indexes, so a smaller dump would otherwise leave
  // higher-numbered pictures of the earlier one behind.
  DeleteDirectoryTree(folder);
  MakeDirectories(folder);
  w32::Sleep(100);
  const std::string prefix = folder + "/";

  // The set is walked under its lock: the loading thread adds and removes images.
  w32::CRITICAL_SECTION* lock = ImageLock();
  // Held until the last picture is written, because the rows keep bare pointers to images the
  // loading thread could otherwise remove. That thread has to wait for the whole dump if it needs
  // the lock.
  w32::EnterCriticalSection(lock);
  std::vector<DumpRow> rows;
  rows.reserve(images_.size());
  std::int64_t totalBytes = 0;
  for (MemoryImage* image : images_) {
    rows.push_back({image, PartsOf(*image)});
    totalBytes += rows.back().parts.Total();
  }
  // Largest image first; equal sizes keep the order of the set. The position after sorting becomes
  // the index in the file names, so img0000.png belongs to the largest image.
  std::stable_sort(rows.begin(), rows.end(), [](const DumpRow& a, const DumpRow& b) {
    return a.parts.Total() > b.parts.Total();
  });

  std::string html = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>";
  html += w32::AscLocalTime();
  html += "</B></FONT><BR>";
  html += "Total Image Allocation: " + Thousands(totalBytes) + " bytes<BR>";
  html += "<TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    html += RowHtml(static_cast<int>(i), rows[i]);
    WriteDumpFiles(prefix, static_cast<int>(i), rows[i].image);
  }
  html += TotalsHtml(rows);
  html += "</TABLE></CENTER></BODY></HTML>";
  // From here on only the finished text is needed, so the page itself is written without the lock.
  w32::LeaveCriticalSection(lock);

  WriteWholeFile(prefix + "imagelist.html", html);
}

// Makes the state on first request. PaintDevOverlays tests `devOverlays_` itself instead, so that
// painting alone never creates it.
DevOverlayState& WexoAppBase::DevOverlays() {
  if (!devOverlays_) devOverlays_ = std::make_unique<DevOverlayState>();
  return *devOverlays_;
}

// Counts one frame per call and redraws the text only when at least a second has passed, or at
// once on the first call or a requested reset. 62 frames in 1033 ms give 62000 / 1033, shown as
// 60.
void WexoAppBase::DrawFpsOverlay() {
  if (display == nullptr) return;
  DevOverlayState& state = DevOverlays();
  ++state.framesCounted;
  const double elapsed = state.timerStarted ? gHighResTimer.GetDuration() : 0;
  if (!fpsResetRequested && state.timerStarted && elapsed < 1000) return;
  // The first call and a reset show 0, as there is no full measuring period yet; this also avoids
  // dividing by the zero `elapsed` of a timer not started.
  state.framesPerSecond =
      fpsResetRequested || !state.timerStarted
          ? 0
          : static_cast<int>(std::lrint(state.framesCounted * 1000.0 / elapsed));
  fpsResetRequested = false;
  // Restarted only after `elapsed` was read and used, together with the frame count, so both cover
  // the same period.
  gHighResTimer.Start();
  state.timerStarted = true;
  state.framesCounted = 0;
  if (state.fpsFont == nullptr) state.fpsFont = new SysFont(this, "Tahoma", 8, w32::ANSI_CHARSET);
  state.cornerText = FormatString("FPS: %d", state.framesPerSecond);
  RedrawOverlayImage(display, state.cornerImage, state.fpsFont, state.cornerText);
}

// Redraws on every call, without a time limit, into the same corner picture the frame rate uses;
// whichever was drawn last is what gets painted.
void WexoAppBase::DrawMousePositionOverlay(int x, int y) {
  if (display == nullptr) return;
  DevOverlayState& state = DevOverlays();
  if (state.mouseFont == nullptr) {
    state.mouseFont = new SysFont(this, "Tahoma", 8, w32::ANSI_CHARSET);
  }
  state.cornerText = FormatString("%d,%d", x, y);
  RedrawOverlayImage(display, state.cornerImage, state.mouseFont, state.cornerText);
}

void WexoAppBase::DrawDemoTimeOverlay() {
  if (display == nullptr) return;
  DevOverlayState& state = DevOverlays();
  const std::uint32_t now = w32::GetTickCount();
  // The redraw interval shrinks as playback speeds up: 250 ms at speed 4. A speed of 0 or below
  // falls back to one second instead of dividing by it.
  const double interval = speed > 0 ? 1000.0 / speed : 1000.0;
  // The unsigned subtraction still gives the right distance when the tick count has wrapped around
  // to 0 in between.
  if (state.demoTimeDrawn && static_cast<double>(now - state.demoTimeTick) < interval) return;
  state.demoTimeDrawn = true;
  state.demoTimeTick = now;
  if (state.demoTimeFont == nullptr) {
    state.demoTimeFont = new SysFont(this, "Tahoma", 8, w32::ANSI_CHARSET);
  }
  // Widened before subtracting and multiplying, so a long recording cannot overflow int. Past the
  // end the value is negative, which FormatDemoTime shows as zero. `demo` is used unchecked;
  // RefreshDevOverlays calls this only during playback.
  const std::int64_t left = (std::int64_t{demo->TotalUpdates()} - updateCount) * frameTime;
  state.demoTimeText = FormatDemoTime(left);
  RedrawOverlayImage(display, state.demoTimeImage, state.demoTimeFont, state.demoTimeText);
}

// Only brings the overlay pictures up to date; PaintDevOverlays puts them on the screen. Kind 0 is
// the frame rate, every other value the mouse position.
void WexoAppBase::RefreshDevOverlays() {
  if (display == nullptr) return;
  if (overlayShown) {
    if (overlayKind == 0) {
      DrawFpsOverlay();
    } else {
      int x = 0;
      int y = 0;
      widgetManager->LastMousePosition(x, y);
      DrawMousePositionOverlay(x, y);
    }
  }
  if (playingDemo) DrawDemoTimeOverlay();
}

void WexoAppBase::PaintDevOverlays() {
  if (display == nullptr || !devOverlays_) return;
  DDImage* screen = display->GetBackBufferImage();
  if (screen == nullptr) return;
  const DevOverlayState& state = *devOverlays_;
  Graphics g(screen);
  // The height counts even while the corner overlay is hidden, so the demo time does not jump when
  // that overlay is switched on or off. With a screen height of 600 and pictures 17 high, the
  // corner picture starts at 573 and the time at 551, leaving 5 pixels between them.
  int cornerHeight = 0;
  if (state.cornerImage != nullptr) cornerHeight = state.cornerImage->mHeight;
  if (overlayShown && state.cornerImage != nullptr) {
    g.DrawImage(state.cornerImage, width - state.cornerImage->mWidth - kOverlayMargin,
                height - cornerHeight - kOverlayMargin);
  }
  if (playingDemo && state.demoTimeImage != nullptr) {
    g.DrawImage(state.demoTimeImage, width - state.demoTimeImage->mWidth - kOverlayMargin,
                height - cornerHeight - state.demoTimeImage->mHeight - 15);
  }
}

void WexoAppBase::ShowVideoStats() {
  // The first answer that applies is shown, so "Supported" means supported but not recommended.
  const char* support = IsHardwareDrawingRecommended() ? "Recommended"
                        : IsHardwareDrawingSupported() ? "Supported"
                                                       : "Unsupported";
  std::string text = FormatString("3D-Mode is %s (3D is %s on this system)\r\n\r\n",
                                  IsHardwareDrawing() ? "On" : "Off", support);
  text += FormatString("Num Images: %d\r\n", static_cast<int>(CountRegisteredImages()));
  text += FormatString("Num Sounds: %d\r\n", soundManager != nullptr ? soundManager->CountSounds() : 0);

  // Both stay 0 without a display or when the query fails, and the text then shows 0/0 KB.
  std::int64_t total = 0;
  std::int64_t available = 0;
  if (display != nullptr && display->mDD7 != nullptr) {
    w32::DDSCAPS2 caps{};
    caps.dwCaps = w32::DDSCAPS_VIDEOMEMORY;
    w32::DWORD totalBytes = 0;
    w32::DWORD freeBytes = 0;
    if (display->mDD7->GetAvailableVidMem(&caps, &totalBytes, &freeBytes) == w32::DD_OK) {
      total = totalBytes;
      // Limited to the total, so the used amount computed below cannot become negative.
      available = std::min(freeBytes, totalBytes);
    }
  }
  text += "Video Memory: " + Thousands((total - available) / 1024) + "/" +
          Thousands(total / 1024) + " KB\r\n";
  // Walked under the lock of the image set, which also guards the grids against the loading
  // thread.
  std::int64_t textureBytes = 0;
  constexpr std::size_t kFormats = std::size(kTextureFormatNames);
  int formatImages[kFormats] = {};
  std::int64_t formatBytes[kFormats] = {};
  {
    w32::CRITICAL_SECTION* lock = ImageLock();
    w32::EnterCriticalSection(lock);
    for (const MemoryImage* image : images_) {
      const TextureUse use = TextureUseOf(*image);
      textureBytes += use.bytes;
      for (std::size_t i = 0; i < kFormats; ++i) {
        // An image whose format is not in the table adds to the texture total alone, so the lines
        // per format may sum to less than it.
        if (kTextureFormatNames[i].format != use.format) continue;
        ++formatImages[i];
        formatBytes[i] += use.bytes;
      }
    }
    // Released before the message box opens; otherwise the loading thread could be held up for as
    // long as the user leaves the box open.
    w32::LeaveCriticalSection(lock);
  }
  text += "Texture Memory: " + Thousands(textureBytes / 1024) + " KB\r\n";
  for (std::size_t i = 0; i < kFormats; ++i) {
    text += FormatString("%s: %d - %s KB\r\n", kTextureFormatNames[i].name, formatImages[i],
                         Thousands(formatBytes[i] / 1024).c_str());
  }
  ShowDeveloperBox(*this, text, "Video Stats");
  ResyncTiming();
}

}  // namespace Wexo
