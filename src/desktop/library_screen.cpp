/*
 * Builds the library's menu page from the game list and turns a choice on it into a directory to
 * play. Open reads the entries and pushes the page; choosing a present game stores its directory
 * and sends a close event, after which TakeChosen hands it over once. Escape sends the same event
 * but stores nothing. Forgetting a game goes through Refresh, which rebuilds the page in place.
 */
#include "desktop/library_screen.h"

#include "graphics/image_import.h"
#include "input/key_codes.h"
#include "platform/files.h"
#include "platform/player_folders.h"

namespace zub {

std::string PlayedLabel(int64_t when, int64_t now) {
  if (when <= 0) return "new";
  // Counts calendar days, not spans of 24 hours: played at 23:00 and seen at 01:00 the next day
  // gives 1, yesterday. A time on a later day gives a negative count and reads as today.
  const int64_t days = LocalDay(now) - LocalDay(when);
  if (days <= 0) return "played today";
  if (days == 1) return "played yesterday";
  if (days < 7) return "played " + std::to_string(days) + " days ago";
  return "played on " + LocalDate(when);
}

void LibraryScreen::Open(int64_t now) {
  now_ = now;
  thumbnails_.clear();  // a play since may have made new ones
  entries_ = library_.Entries();
  menu_.Push(MakePage());
}

std::optional<std::string> LibraryScreen::TakeChosen() {
  std::optional<std::string> chosen = std::move(chosen_);
  chosen_.reset();
  return chosen;
}

std::shared_ptr<const OverlayPicture> LibraryScreen::Thumbnail(const std::string& path) {
  if (path.empty()) return nullptr;
  if (const auto cached = thumbnails_.find(path); cached != thumbnails_.end()) return cached->second;
  std::shared_ptr<OverlayPicture> picture;
  if (const auto bytes = ReadWholeFile(path))
    if (const auto surface = DecodePicture(PictureFormat::kPng, bytes->data(), bytes->size()))
      picture = std::make_shared<OverlayPicture>(PictureOf(*surface));
  // A picture that cannot be read or decoded is stored as null too, so it is not tried again until
  // Open clears the map.
  thumbnails_[path] = picture;
  return picture;
}

PauseMenu::Page LibraryScreen::MakePage() {
  using Out = std::vector<ShellEvent>;
  PauseMenu::Page page;
  page.title = "your games";
  for (const LibraryEntry& entry : entries_) {
    std::string right = entry.present ? PlayedLabel(entry.lastPlayed, now_) : "gone";
    if (entry.present && entry.origin == LibraryEntry::kInstalled && entry.lastPlayed == 0) right = "installed";
    // The directory and presence are copied because Refresh replaces entries_.
    PauseMenu::Entry item{entry.name, right, [this, directory = entry.directory, present = entry.present](Out& out) {
                            if (!present) return;
                            chosen_ = directory;
                            out.push_back(ShellEvent{ShellEvent::kClose});
                          }};
    item.picture = Thumbnail(entry.thumbnail);
    page.entries.push_back(std::move(item));
  }
  if (entries_.empty()) {
    page.notes = {"no games yet: drop a game's folder or its zub.dat here,",
                  "or put games in " + library_.GetPlaces().gamesFolder};
  } else {
    page.notes = {"drop a game's folder or zub.dat here to add it"};
    for (const LibraryEntry& entry : entries_)
      if (!entry.present) {
        page.notes.push_back(entry.name + " is gone: " + entry.reason);
        break;
      }
  }
  page.key = [this](int32_t code, Out&) {
    // The page's rows follow the order of entries_, so the selected row indexes it; with an empty
    // library the bound check leaves the key unhandled.
    if (code != KeyCode("delete") || menu_.Selected() >= entries_.size()) return false;
    if (library_.Forget(entries_[menu_.Selected()].directory)) {
      library_.Save();
      Refresh();
    }
    return true;
  };
  page.escape = [](Out& out) { out.push_back(ShellEvent{ShellEvent::kClose}); };
  page.help = "enter: play   delete: forget   f9: controls   esc: quit";
  return page;
}

void LibraryScreen::Refresh() {
  const size_t selected = menu_.Selected();
  entries_ = library_.Entries();
  menu_.Top() = MakePage();
  // When the last of 3 rows is forgotten, index 2 becomes 1. The empty check keeps size() - 1 from
  // wrapping.
  if (!entries_.empty()) menu_.Select(std::min(selected, entries_.size() - 1));
  menu_.Changed();
}

}  // namespace zub
