// The room rules: what the notes box shows, and when its text goes back into the notes.
#include "notes/note_rooms.h"

#include "base/stored_text.h"
#include "notes/search.h"

#include <algorithm>
#include <iterator>

// SetNotesText runs before the read-back, so m_strFilled holds the box's own form of the text and
// EditedText finds no edit while the user only browses.
void CNoteRooms::FillNote(const std::string& text, ECaret caret, int room, const std::string& day) {
    m_view.SetNotesText(text, caret);
    // Read back, not the text given: the box may not hold it exactly.
    RememberFilled(m_view.GetNotesText(), room, day);
}

// m_strCurDay changes only for the Dynamic room; filling the Static room leaves the last day in
// place.
void CNoteRooms::RememberFilled(std::string text, int room, const std::string& day) {
    m_strFilled = std::move(text);
    m_nFilledRoom = room;
    if (room == kRoomDynamic) {
        m_strCurDay = day;
    }
}

void CNoteRooms::ShowSearch() {
    // Cleared first, so each burst of changes costs one search.
    m_bSearchDue = false;
    // With the box marked as filled for the Search room, EditedText refuses both note rooms, so
    // results are never stored as a note. m_strFilled is left as it was.
    m_nFilledRoom = kRoomSearch;
    const std::string searched = m_view.GetSearchText();
    // The taken-back result text is handed to SearchNotes as its buffer, and m_results is refilled
    // with the entries that ResultDayAt reads.
    m_view.ShowSearchResults(
        SearchNotes(searched, m_notes.days, m_nDateOrder, &m_results, m_view.TakeSearchResults()));
}

// Needs m_results sorted by offset. upper_bound finds the first entry that starts after offset,
// and the entry before it holds the character: with entries at 0, 40 and 95, offset 60 gives the
// entry at 40. The front check keeps std::prev off begin().
std::string CNoteRooms::ResultDayAt(size_t offset) const {
    if (m_nFilledRoom != kRoomSearch || m_results.empty() || offset < m_results.front().offset) {
        return std::string();
    }
    const auto after =
        std::upper_bound(m_results.begin(), m_results.end(), offset,
                         [](size_t at, const SResultEntry& entry) { return at < entry.offset; });
    return std::prev(after)->key;
}

// text is left untouched when the room differs.
bool CNoteRooms::EditedText(int room, std::string& text) const {
    if (room != m_nFilledRoom) {
        return false;
    }
    text = m_view.GetNotesText();
    return text != m_strFilled;
}

// The note goes to m_strCurDay, the day the box was filled for, not to the calendar's current
// selection. Taking the stored text as m_strFilled keeps a second call from storing it again.
void CNoteRooms::StoreEditNote() {
    std::string text;
    if (EditedText(kRoomDynamic, text)) {
        SetDayNote(SDay{m_strCurDay, text}, m_notes.days, m_bAscending);
        m_strFilled = std::move(text);
    }
    m_view.MarkNotedDays();
}

void CNoteRooms::CommitNoteArea(int room) {
    if (room == kRoomDynamic) {
        StoreEditNote();
    } else if (room == kRoomStatic) {
        CommitEveryDay();
    }
}

void CNoteRooms::CommitEveryDay() {
    std::string text;
    if (EditedText(kRoomStatic, text)) {
        m_notes.everyDay = text;
        m_strFilled = std::move(text);
    }
}

void CNoteRooms::OnSelChangeCalendar(int room) {
    if (room != kRoomDynamic) {
        return;
    }
    // Stored before FillNote, which overwrites the box and m_strFilled and would lose the edit.
    StoreEditNote();
    const std::string key = m_view.GetSelDayKey();
    FillNote(GetDayNote(key, m_notes.days), ECaret::End, kRoomDynamic, key);
}

void CNoteRooms::SwitchRoom(int room) {
    // Layout runs on every call, even for the room already shown; only a change to a known room
    // commits the text and refills the box.
    m_view.LayoutRoom(room);
    if (IsKnownRoom(room) && room != m_nShownRoom) {
        const int leaving = m_nShownRoom;
        m_view.ShowSearchBox(room == kRoomSearch, room == kRoomSearch);
        // Leaving a room commits its text; leaving the Search room drops the edited results.
        if (leaving == kRoomDynamic) {
            StoreEditNote();
        } else if (leaving == kRoomStatic) {
            CommitEveryDay();
        }
        if (room == kRoomDynamic) {
            const std::string key = m_view.GetSelDayKey();
            FillNote(GetDayNote(key, m_notes.days), ECaret::End, kRoomDynamic, key);
        } else if (room == kRoomStatic) {
            FillNote(m_notes.everyDay, ECaret::Start, kRoomStatic, std::string());
        } else {
            ShowSearch();
        }
    }
    m_view.RedrawWindow();
    m_nShownRoom = room;
}

// A room other than the three is returned as given, without SwitchRoom. RestoreRoom(kRoomSearch)
// returns kRoomDynamic.
int CNoteRooms::RestoreRoom(int room) {
    if (room == kRoomStatic) {
        SwitchRoom(kRoomStatic);
    } else if (room == kRoomDynamic || room == kRoomSearch) {
        room = kRoomDynamic;
        SwitchRoom(kRoomDynamic);
    }
    m_view.RedrawWindow();
    return room;
}

void CNoteRooms::OnChangeSearch() {
    // The box shows only in the Search room; results never replace a note being edited.
    if (m_nShownRoom == kRoomSearch) {
        m_bSearchDue = true;
    }
}

void CNoteRooms::RunDueSearch() {
    if (m_bSearchDue) {
        ShowSearch();
    }
}

// Whatever was typed in the box is dropped. For a room other than the three, the box is filled
// with an empty text for that room.
void CNoteRooms::ReplaceNotes(SNotebook notes, int room) {
    m_notes = std::move(notes);
    m_view.MarkNotedDays();
    if (room == kRoomSearch) {
        // The old result's entries would lead to days of the notes just replaced.
        ShowSearch();
        return;
    }
    std::string shown;
    std::string day;
    if (room == kRoomDynamic) {
        day = m_view.GetSelDayKey();
        shown = GetDayNote(day, m_notes.days);
    } else if (room == kRoomStatic) {
        shown = m_notes.everyDay;
    }
    FillNote(shown, ECaret::End, room, day);
}

void CNoteRooms::AdoptNotes(SNotebook notes) {
    m_notes = std::move(notes);
    m_view.MarkNotedDays();
    if (m_nFilledRoom == kRoomSearch) {
        m_bSearchDue = true;
        return;
    }
    if (m_nFilledRoom != kRoomDynamic && m_nFilledRoom != kRoomStatic) {
        return;
    }
    const std::string& text =
        m_nFilledRoom == kRoomDynamic ? GetDayNote(m_strCurDay, m_notes.days) : m_notes.everyDay;
    std::string shown;
    // m_strFilled holds the box's read-back form, so the new text is compared through ShownText.
    // An edit in the box wins over the adopted text.
    if (EditedText(m_nFilledRoom, shown) || ShownText(text) == m_strFilled) {
        return; // typed meanwhile, or nothing new for this room
    }
    FillNote(text, ECaret::Keep, m_nFilledRoom, m_strCurDay);
}
