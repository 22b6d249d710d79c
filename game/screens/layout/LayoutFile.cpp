/*
 * Keeps the layout file's directory, picture table and text table in one shared record, hands out
 * pictures and texts by key, and builds a section's objects on request. LoadLayoutFileFrom must
 * run first; LoadLayoutSection later reopens the same path for a section's bytes. Building objects
 * calls back into GetLayoutImage and GetLayoutText, so the record's mutex is not held while a
 * section is built or a picture is loaded. Pictures are shared and counted by user, but objects
 * hold plain pointers to them, so object lists must be freed before FreeLayoutFile or another load
 * deletes the pictures.
 */
#include "game/screens/layout/LayoutFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>

#include "app/WexoAppBase.h"
#include "base/PathUtils.h"
#include "base/StringUtils.h"
#include "formats/ImageLib.h"
#include "game/screens/layout/KeyNamedText.h"
#include "game/screens/layout/LayoutFactory.h"
#include "game/screens/layout/sObjButton.h"
#include "game/screens/layout/sSprite.h"
#include "graphics/Image.h"
#include "graphics/MemoryImage.h"
#include "platform/w32/crt.h"
#include "platform/w32/user.h"
#include "resources/ResourceManager.h"

namespace Wexo {

namespace {


// Without an application there is nothing to load with; the null is then handled like any picture
// that failed to load.
Image* AppImageLoader(const std::string& path) {
  return gWexoApp != nullptr ? gWexoApp->GetImage(path, true) : nullptr;
}

// The lock guards all the other fields. The image table owns its pictures through plain pointers
// deleted by hand; entries copied out of it own nothing.
struct LayoutTables {
  std::mutex lock;
  std::string path;
  std::vector<LayoutSectionEntry> directory;
  std::vector<LayoutImageEntry> images;
  std::vector<LayoutTextEntry> texts;
  LayoutImageLoader loader = &AppImageLoader;
  BoundKeysSource boundKeys = nullptr;
};

// Built on first use, so it is ready even for a call made while globals are being constructed, and
// two threads cannot build it twice.
LayoutTables& Tables() {
  static LayoutTables tables;
  return tables;
}

// An open file with its size, closed on every path.
class LayoutFileReader {
 public:
  explicit LayoutFileReader(const std::string& path) : mFile(plat::fopen(path.c_str(), "rb")) {
    if (mFile == nullptr) return;
    // If the size cannot be found, mSize stays 0 and every Read fails. The position left at the
    // end does no harm, because Read seeks first.
    if (std::fseek(mFile, 0, SEEK_END) == 0) {
      long end = std::ftell(mFile);
      if (end >= 0) mSize = static_cast<std::uint64_t>(end);
    }
  }
  ~LayoutFileReader() {
    if (mFile != nullptr) std::fclose(mFile);
  }
  // A copy would close the same handle a second time.
  LayoutFileReader(const LayoutFileReader&) = delete;
  LayoutFileReader& operator=(const LayoutFileReader&) = delete;

  bool IsOpen() const { return mFile != nullptr; }

  // An empty range, or one reaching past the end, is a failed read; the range is checked
  // before anything is allocated for it.
  bool Read(std::uint64_t offset, std::uint64_t size, std::vector<std::uint8_t>& out) {
    // Written as a subtraction because offset + size could wrap around. In a file of 100 bytes,
    // offset 90 with size 20 fails since 20 > 10; testing the offset first keeps the subtraction
    // from going below zero.
    if (mFile == nullptr || size == 0 || offset > mSize || size > mSize - offset) return false;
    // The cast loses nothing: the offset is at most mSize, which itself came from a long.
    if (std::fseek(mFile, static_cast<long>(offset), SEEK_SET) != 0) return false;
    try {
      out.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
      return false;
    }
    // A short read is a failure too, though the buffer has been resized and partly overwritten by
    // then; its content counts only when the result is true.
    return std::fread(out.data(), 1, out.size(), mFile) == out.size();
  }

 private:
  std::FILE* mFile;
  std::uint64_t mSize = 0;
};

// The record is reused from entry to entry, so a key an entry leaves out keeps the latest
// earlier value.
template <typename Entry, typename Assign>
std::vector<Entry> ParseTable(const std::vector<std::uint8_t>& bytes, Assign assign) {
  std::vector<Entry> table;
  // Lives outside the walk to carry values over: if the first entry gives column 4 and the second
  // gives none, the second gets 4 as well. The table stores copies, so later changes to the record
  // do not reach entries already added.
  Entry record;
  WalkLayoutTable(bytes.data(), bytes.size(), [&](const std::vector<LayoutProperty>& properties) {
    for (const LayoutProperty& property : properties) assign(record, property);
    table.push_back(record);
  });
  return table;
}

void AssignImage(LayoutImageEntry& entry, const LayoutProperty& property) {
  if (property.key == "key") {
    entry.key = property.value;
  } else if (property.key == "path") {
    entry.path = property.value;
  } else if (property.key == "preload") {
    // Only the exact text "0" turns preloading off; an empty value turns it on.
    entry.preload = property.value != "0";
  } else if (property.key == "column") {
    entry.column = AtoiSaturated(property.value.c_str());
  } else if (property.key == "row") {
    entry.row = AtoiSaturated(property.value.c_str());
  }
}

void AssignText(LayoutTextEntry& entry, const LayoutProperty& property) {
  if (property.key == "key") {
    entry.key = property.value;
  } else if (property.key == "text") {
    entry.text = property.value;
  }
}

// The caller must hold the lock and may use the pointer only while holding it, since a reload
// replaces the table. With duplicate keys the first entry is the one found.
LayoutImageEntry* FindImage(LayoutTables& tables, const std::string& key) {
  for (LayoutImageEntry& entry : tables.images) {
    if (entry.key == key) return &entry;
  }
  return nullptr;
}

// The caller must hold the lock. Entries keep their keys and paths, so a later GetLayoutImage can
// load the picture again.
void DeleteImages(LayoutTables& tables) {
  for (LayoutImageEntry& entry : tables.images) {
    delete entry.image;
    entry.image = nullptr;
    entry.users = 0;
  }
}

// Loads the picture of a path (the text from its last '.' dropped) and shapes it as the entry
// says. Called without the lock.
Image* LoadEntryImage(LayoutImageLoader loader, const std::string& path, int column, int row) {
  // With "images/fish.jpg" the loader gets "images/fish" and chooses the kind of picture file
  // itself.
  std::size_t dot = path.rfind('.');
  Image* image = loader(dot == std::string::npos ? path : path.substr(0, dot));
  if (image == nullptr) return nullptr;
  // Tile counts below 1 have no tile size.
  image->SetRows(row < 1 ? 1 : row);
  image->SetColumns(column < 1 ? 1 : column);
  // Only a MemoryImage has this conversion; other images pass through unchanged.
  if (auto* memory = dynamic_cast<MemoryImage*>(image)) memory->ConvertToPalette();
  return image;
}

// Stores a freshly loaded image in the entry at index unless another thread got there first; the
// image the entry ends up with is returned, and the loser's copy deleted.
Image* Publish(LayoutTables& tables, std::size_t index, const std::string& key, Image* image,
               bool countUser) {
  Image* kept = image;
  {
    std::lock_guard<std::mutex> guard(tables.lock);
    // The lock was released during the load, so the table may have been replaced. The index alone
    // could now mean another picture; if the key differs, the new image is dropped and null
    // returned.
    if (index < tables.images.size() && tables.images[index].key == key) {
      LayoutImageEntry& entry = tables.images[index];
      if (entry.image == nullptr) {
        entry.image = image;
        // Ownership has passed to the entry, so the delete below must find null. When another
        // thread was first, the pointer stays set and this thread's copy is deleted.
        image = nullptr;
      }
      kept = entry.image;
      // Counted under the same lock that yields the picture, so that a release on another thread
      // cannot delete it before the caller's use is counted.
      if (countUser) ++entry.users;
    } else {
      kept = nullptr;
    }
  }
  delete image;
  return kept;
}

// The fault is on stderr already.
void ShowBox(const std::string& text, const char* caption) {
  plat::MessageBoxToldA(nullptr, text.c_str(), caption, w32::MB_OK);
}

// Whether a picture's name, as the layout file gives it, can name a file at all: a damaged table
// gives an empty name or one of control bytes.
bool NamesAFile(const std::string& path) {
  // The cast matters where char is signed: a byte of 0x80 or more would be negative, count as
  // below 0x20, and make a name with such letters look damaged.
  return !path.empty() &&
         std::none_of(path.begin(), path.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The layout file's words for what it holds, readable whatever bytes a damaged one gives.
std::string Shown(const std::string& text) {
  std::string shown;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
      char escaped[8];
      // A byte 0x0A becomes the four characters \x0A, which fit the buffer with their terminator.
      // Bytes from 0x80 up are passed on as they are.
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      shown += escaped;
    } else {
      shown += c;
    }
  }
  return shown;
}

// A picture of the program's own data that could not be loaded, told in a box and on stderr,
// named as the disk spells it; a picture the layout file `layout` names no file for is told as
// that file's damage. The game goes on without it.
void TellOfPictureFault(const std::string& key, const std::string& path, const std::string& layout, bool preloading) {
  // Handled first because such a name is of no use for the search on disk below. The keys are
  // escaped here since damage that spoiled the name may have spoiled them too.
  if (!NamesAFile(path)) {
    const std::string file = SlashedPath(layout);
    std::fprintf(stderr, "The picture (%s) could not be loaded: the layout file %s is damaged: it names no file for it\n",
                 Shown(key).c_str(), file.c_str());
    std::fflush(stderr);
    ShowBox("Not Found Item!\n" + Shown(key) + " - the layout file " + file + " is damaged", file.c_str());
    return;
  }
  // The loader reads a name without an extension as any kind of picture: the file it found
  // is the one at fault.
  const std::string found = FindPictureFile(path);
  const std::string file = SlashedPath(found.empty() ? path : found);
  // When no picture file was found, the name as given is examined instead, so there is still a
  // path to report on.
  const std::string fault = ImageLib::PictureFileFault(found.empty() ? path : found);
  std::fprintf(stderr, "The picture %s (%s) could not be loaded: it is %s\n", file.c_str(), key.c_str(), fault.c_str());
  std::fflush(stderr);
  if (preloading) {
    char text[256];
    // Text longer than the buffer is cut and still terminated; stderr has had the full wording by
    // then.
    std::snprintf(text, sizeof text, "%s - resource\n %s - %s", key.c_str(), file.c_str(), fault.c_str());
    ShowBox(text, "Error");
  } else {
    ShowBox(std::string("Not Found Item!\n") + file + " - " + fault, file.c_str());
  }
}

// Receives the nodes of one section, parent before child, and appends an object for each to a flat
// list. mParents[d] holds the latest object at depth d, so a node at depth 3 has mParents[2] as
// its parent.
struct SectionBuilder : LayoutNodeVisitor {
  explicit SectionBuilder(LayoutObjectList& list) : mList(list) {}

  bool OnNode(LayoutNodeHeader& header, std::vector<LayoutProperty>& properties,
              int depth) override {
    sObject* object = CreateLayoutObject(header);
    // Nothing has been moved out of the header or the properties yet. Objects added for earlier
    // nodes stay in the list.
    if (object == nullptr) return false;
    object->mName = std::move(header.name);
    object->mType = static_cast<int>(header.type);
    object->mSubtype = header.subtype > 0x7FFFFFFFu ? -1 : static_cast<int>(header.subtype);
    object->mParent = depth > 0 ? mParents[static_cast<std::size_t>(depth - 1)] : nullptr;
    // Objects keep the address of the caller's list, so the list must stay in place as long as
    // they live.
    object->mOwnerList = &mList;
    object->mProperties = std::move(properties);
    // Comes after the assignments above because it chooses a parser by mType and reads
    // mProperties. LoadProperties follows it and finds the common fields filled. The object joins
    // the list last, so a search of the list during either call finds earlier nodes but not this
    // one.
    ParseObjectProperties(object);
    object->LoadProperties();
    mList.push_back(object);
    // Drops finished branches. After a root, a child and a grandchild, a second child at depth 1
    // cuts the three entries to one and is pushed as the new mParents[1].
    mParents.resize(static_cast<std::size_t>(depth));
    mParents.push_back(object);
    return true;
  }

  LayoutObjectList& mList;
  std::vector<sObject*> mParents;
};

}  // namespace

// Returns the loader it replaces so that a caller can put it back; null selects the application's
// loader. A load already under way keeps the loader it copied.
LayoutImageLoader SetLayoutImageLoader(LayoutImageLoader loader) {
  LayoutTables& tables = Tables();
  std::lock_guard<std::mutex> guard(tables.lock);
  LayoutImageLoader previous = tables.loader;
  tables.loader = loader != nullptr ? loader : &AppImageLoader;
  return previous;
}

bool LoadLayoutFile() { return LoadLayoutFileFrom(kLayoutFilePath); }

// Reads everything into locals first, so other threads see either the old tables or the new ones.
// The swap happens even when reading failed: a missing file leaves empty tables, and one
// unreadable table gives false while the others are still usable.
bool LoadLayoutFileFrom(const std::string& path) {
  std::vector<LayoutSectionEntry> directory;
  std::vector<LayoutImageEntry> images;
  std::vector<LayoutTextEntry> texts;
  bool complete = false;
  {
    LayoutFileReader file(path);
    std::vector<std::uint8_t> bytes;
    LayoutHeaderWords h;
    if (file.Read(0, kLayoutHeaderSize, bytes) && ParseLayoutHeader(bytes.data(), bytes.size(), h)) {
      // The count is widened before the multiplication so that a huge one cannot wrap to a small
      // size. A count of zero asks for an empty range, which Read refuses, so the result is false.
      bool directoryRead = file.Read(
          h.directoryOffset,
          static_cast<std::uint64_t>(h.sectionCount) * kLayoutDirectoryEntrySize, bytes);
      if (directoryRead) directory = ParseLayoutDirectory(bytes.data(), bytes.size());
      // The buffer is shared by all the reads, so each table must be parsed before the next Read.
      // A table of size 0 also counts as not read.
      bool imagesRead = file.Read(h.imageTableOffset, h.imageTableSize, bytes);
      if (imagesRead) images = ParseTable<LayoutImageEntry>(bytes, AssignImage);
      bool textsRead = file.Read(h.textTableOffset, h.textTableSize, bytes);
      if (textsRead) texts = ParseTable<LayoutTextEntry>(bytes, AssignText);
      complete = directoryRead && imagesRead && textsRead;
    }
  }
  LayoutTables& tables = Tables();
  std::vector<LayoutImageEntry> old;
  {
    std::lock_guard<std::mutex> guard(tables.lock);
    tables.path = path;
    tables.directory = std::move(directory);
    // The old pictures are moved out so that they can be deleted after the lock is released. Their
    // user counts are not consulted.
    old = std::move(tables.images);
    tables.images = std::move(images);
    tables.texts = std::move(texts);
  }
  for (LayoutImageEntry& entry : old) delete entry.image;
  return complete;
}

// Sections can no longer be found after this, but the image entries, the texts and the path
// remain, so lookups by key still work.
void FreeLayoutFile() {
  LayoutTables& tables = Tables();
  std::lock_guard<std::mutex> guard(tables.lock);
  tables.directory.clear();
  DeleteImages(tables);
}

void LoadPreloadImages() {
  LayoutTables& tables = Tables();
  // Goes by index and checks the size again on each round, because the lock is released while a
  // picture loads and the table may change meanwhile.
  for (std::size_t i = 0;; ++i) {
    LayoutImageEntry entry;
    LayoutImageLoader loader = nullptr;
    std::string layout;
    {
      std::lock_guard<std::mutex> guard(tables.lock);
      if (i >= tables.images.size()) return;
      entry = tables.images[i];
      loader = tables.loader;
      layout = tables.path;
    }
    if (entry.image != nullptr || !entry.preload || entry.path.empty()) continue;
    Image* image = LoadEntryImage(loader, entry.path, entry.column, entry.row);
    if (image == nullptr) {
      TellOfPictureFault(entry.key, entry.path, layout, true);
      continue;
    }
    // No user is counted: a preloaded picture stays whatever its count, as ReleaseLayoutImage
    // passes it over.
    Publish(tables, i, entry.key, image, false);
  }
}

// Each non-null result counts as one use, to be given back by ReleaseLayoutImage with the same
// key. An unknown key gives null without a message; a picture that fails to load is reported.
Image* GetLayoutImage(const std::string& key) {
  LayoutTables& tables = Tables();
  std::size_t index = 0;
  LayoutImageEntry entry;
  LayoutImageLoader loader = nullptr;
  std::string layout;
  {
    std::lock_guard<std::mutex> guard(tables.lock);
    layout = tables.path;
    LayoutImageEntry* found = FindImage(tables, key);
    if (found == nullptr) return nullptr;
    if (found->image != nullptr) {
      ++found->users;
      return found->image;
    }
    // An index is kept instead of the pointer, which a reload could leave dangling once the lock
    // is released. Publish checks the index again.
    index = static_cast<std::size_t>(found - tables.images.data());
    entry = *found;
    loader = tables.loader;
  }
  // Two threads asking for the same unloaded picture may both get this far; Publish keeps the
  // first result, and both receive that one.
  Image* image = LoadEntryImage(loader, entry.path, entry.column, entry.row);
  if (image == nullptr) {
    TellOfPictureFault(entry.key, entry.path, layout, false);
    return nullptr;
  }
  return Publish(tables, index, key, image, true);
}

// GetLayoutText calls the source with the lock held, so the source must not call the functions
// here that take it: the mutex is not recursive and the thread would wait for itself.
void SetBoundKeysSource(BoundKeysSource source) {
  LayoutTables& tables = Tables();
  std::lock_guard<std::mutex> guard(tables.lock);
  tables.boundKeys = source;
}

std::string GetLayoutText(const std::string& key) {
  std::string text;
  std::int32_t keys[kKeyActionWordCount];
  // The new player's keys stand in when no source is set.
  std::copy(std::begin(kNewPlayerKeys), std::end(kNewPlayerKeys), std::begin(keys));
  {
    LayoutTables& tables = Tables();
    std::lock_guard<std::mutex> guard(tables.lock);
    for (const LayoutTextEntry& entry : tables.texts) {
      if (entry.key == key) {
        text = entry.text;
        break;
      }
    }
    // Only a text that names a key asks for the bound keys.
    if (text.find('{') == std::string::npos) return text;
    if (tables.boundKeys != nullptr) tables.boundKeys(keys);
  }
  // Works on local copies, so the lock is no longer needed. An unknown key never gets here: its
  // empty text has no brace and was returned above.
  return NameBoundKeys(text, keys);
}

void ReleaseLayoutImage(const std::string& key) {
  LayoutTables& tables = Tables();
  Image* doomed = nullptr;
  {
    std::lock_guard<std::mutex> guard(tables.lock);
    LayoutImageEntry* entry = FindImage(tables, key);
    // A preloaded picture is kept until the tables are freed or replaced, even when nobody uses
    // it.
    if (entry == nullptr || entry->image == nullptr || entry->preload) return;
    // The test keeps an extra release from taking the count below zero. With two users the first
    // release leaves 1 and the picture stays; the second leaves 0 and it is deleted.
    if (entry->users > 0) --entry->users;
    if (entry->users > 0) return;
    doomed = entry->image;
    entry->image = nullptr;
  }
  // The entry no longer points to the picture, so no other thread can obtain it and the delete can
  // happen outside the lock.
  delete doomed;
}

int GetLayoutTextCount() {
  LayoutTables& tables = Tables();
  std::lock_guard<std::mutex> guard(tables.lock);
  return static_cast<int>(tables.texts.size());
}

// Appended at the end while GetLayoutText takes the first match, so this adds new keys but does
// not override an existing one. The next load of a layout file discards it.
void AddLayoutTextEntry(const LayoutTextEntry& entry) {
  LayoutTables& tables = Tables();
  std::lock_guard<std::mutex> guard(tables.lock);
  tables.texts.push_back(entry);
}

int GetLayoutImageCount() {
  LayoutTables& tables = Tables();
  std::lock_guard<std::mutex> guard(tables.lock);
  return static_cast<int>(tables.images.size());
}

bool GetLayoutImageEntry(int index, LayoutImageEntry& out) {
  LayoutTables& tables = Tables();
  std::lock_guard<std::mutex> guard(tables.lock);
  if (index < 0 || static_cast<std::size_t>(index) >= tables.images.size()) return false;
  // A copy that counts no use: its image pointer may dangle once the picture is released
  // elsewhere.
  out = tables.images[static_cast<std::size_t>(index)];
  return true;
}

// True means that the section was found and its bytes were read, not that every node became an
// object; a damaged section may add few objects or none. New objects are appended to what the list
// already holds.
bool LoadLayoutSection(const std::string& name, LayoutObjectList& list) {
  LayoutTables& tables = Tables();
  LayoutSectionEntry section;
  std::string path;
  {
    std::lock_guard<std::mutex> guard(tables.lock);
    const LayoutSectionEntry* found = nullptr;
    for (const LayoutSectionEntry& entry : tables.directory) {
      if (entry.name == name) {
        found = &entry;
        break;
      }
    }
    if (found == nullptr) return false;
    // The entry and the path are copied so that reading and building run without the lock, which
    // the property parsers take themselves when they fetch pictures and texts.
    section = *found;
    path = tables.path;
  }
  std::vector<std::uint8_t> bytes;
  {
    LayoutFileReader file(path);
    // A section of size 0 fails here as well, since Read refuses an empty range.
    if (!file.Read(section.offset, section.size, bytes)) return false;
  }
  LayoutRecordReader reader(bytes.data(), bytes.size());
  LayoutNodeHeader root;
  if (!reader.ReadNodeHeader(root)) return true;
  if (root.type == 0) {
    // The application description: its children are not read, its name is not set and it has
    // no LoadProperties step.
    std::vector<LayoutProperty> properties;
    if (!reader.ReadProperties(root.propertyCount, properties)) return true;
    auto* main = new (std::nothrow) sMain();
    if (main == nullptr) return true;
    main->mProperties = std::move(properties);
    main->mOwnerList = &list;
    ParseObjectProperties(main);
    list.push_back(main);
    return true;
  }
  // A second reader starts from the first byte, because the one above has already consumed the
  // root's header and the walk needs to read the root itself.
  LayoutRecordReader walk(bytes.data(), bytes.size());
  SectionBuilder builder(list);
  WalkLayoutNode(walk, &builder);
  return true;
}

void FreeObjectList(LayoutObjectList& list) {
  // Taken by reference so that each slot can be set to null. The list keeps its length, and
  // freeing it twice does nothing the second time.
  for (sObject*& object : list) {
    if (object == nullptr) continue;
    if (object->mType == 5) {
      // The picture is given back before the delete because its key lives in the object. A null
      // image was never counted, so it must not be released.
      if (auto* button = dynamic_cast<sObjButton*>(object); button && button->mImage) {
        ReleaseLayoutImage(button->mImageKey);
        button->mImage = nullptr;
      }
    } else if (object->mType == 3) {
      if (auto* sprite = dynamic_cast<sSprite*>(object); sprite && sprite->mImage) {
        ReleaseLayoutImage(sprite->mImageKey);
        sprite->mImage = nullptr;
      }
    }
    // In a list built by SectionBuilder parents come before their children, so a child's mParent
    // already points to a deleted object here; destructors must not follow it.
    delete object;
    object = nullptr;
  }
}

}  // namespace Wexo
