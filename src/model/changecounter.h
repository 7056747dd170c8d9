#pragma once
// How the star list knows that it changed. The list owns one ChangeCounter; every record of
// the list that can be edited in place (systems, components, locations, name sets, extra
// photometry, extra data) carries a pointer to it, given by the parent that hands the record
// out for editing. A setter that changes a record's value counts one change, so whoever edits
// through the model never has to remember to mark the list.
//
// Copies start detached: a copy edited elsewhere (a worker's, a dialog's) counts nothing.
//
// The listener (the window's modified mark) is told only when the modified flag flips: at the
// first change after a save, and when a save or load clears it. A change of many systems at
// once (an import, a match, a load) thus tells it at most once, however many records change.
// Thread rule: main thread only, like the list.
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

#include "recordpool.h"

namespace zb {

class StarNames;

class ChangeCounter {
public:
    std::uint64_t Count() const { return count_; }
    // Something changed since the last MarkSaved.
    bool Modified() const { return count_ != saved_; }
    void Bump() {
        ++count_;
        if (count_ == saved_ + 1) Tell();
    }
    // A name set changed: the list brings the catalogue's identifier map up to date first.
    void BumpNames(const StarNames& names) {
        ++count_;
        if (namesListener_) namesListener_(names);
        if (count_ == saved_ + 1) Tell();
    }
    // What the list holds now is what its file holds (it was saved, read or made new).
    void MarkSaved() {
        const bool was = Modified();
        saved_ = count_;
        if (was) Tell();
    }
    void SetNamesListener(std::function<void(const StarNames&)> listener) { namesListener_ = std::move(listener); }
    // Told after the modified flag flipped; empty for none. It must not throw.
    void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }

private:
    friend class ChangeBatch;
    void Tell() {
        if (batches_ > 0) return;
        if (listener_) listener_();
    }

    std::uint64_t count_ = 0;
    std::uint64_t saved_ = 0;
    int batches_ = 0;
    std::function<void()> listener_;
    std::function<void(const StarNames&)> namesListener_;
};

// While one lives, the counter's listener is not told; at its end (the outermost batch's) it
// is told once when the modified flag differs from the flag at its start. For a run of
// changes whose steps may flip the flag back and forth (a load empties the list, fills it,
// then marks it saved).
class ChangeBatch {
public:
    explicit ChangeBatch(ChangeCounter& counter) : counter_(counter), modified_(counter.Modified()) {
        ++counter_.batches_;
    }
    ~ChangeBatch() {
        if (--counter_.batches_ == 0 && counter_.Modified() != modified_) counter_.Tell();
    }
    ChangeBatch(const ChangeBatch&) = delete;
    ChangeBatch& operator=(const ChangeBatch&) = delete;

private:
    ChangeCounter& counter_;
    bool modified_;
};

// Base of an editable record: the counter it reports to. It takes no part in the record's
// value: copies are detached, comparisons ignore it, and assigning a whole record over an
// attached one counts as a change of that one. A list holds such records by the hundred
// thousand, so new and delete take them from the record pool.
class ChangeTracked : public PooledRecord {
public:
    ChangeTracked() = default;
    ChangeTracked(const ChangeTracked&) noexcept {}
    ChangeTracked& operator=(const ChangeTracked&) noexcept {
        NoteChange();
        return *this;
    }
    bool operator==(const ChangeTracked&) const { return true; }

    ChangeCounter* Counter() const { return counter_; }
    // Set by the parent whenever it hands the record out for editing; null detaches.
    void AttachCounter(ChangeCounter* counter) const { counter_ = counter; }
    void NoteChange() const {
        if (counter_ != nullptr) counter_->Bump();
    }

protected:
    ~ChangeTracked() = default;

private:
    mutable ChangeCounter* counter_ = nullptr;
};

// Put at the top of a setter of a comparable record: when the record is attached, it is
// compared after the setter with a copy taken before it, and a difference counts one change.
template <class Record>
class ChangeGuard {
public:
    explicit ChangeGuard(const Record& record) : record_(record) {
        if (record.Counter() != nullptr) before_.emplace(record);
    }
    ~ChangeGuard() {
        if (before_ && !(*before_ == record_)) record_.NoteChange();
    }
    ChangeGuard(const ChangeGuard&) = delete;
    ChangeGuard& operator=(const ChangeGuard&) = delete;

private:
    const Record& record_;
    std::optional<Record> before_;
};

// Assigns value to field and counts a change when it differs; true when it differed.
template <class Field, class Value>
bool AssignTracked(const ChangeTracked& owner, Field& field, Value&& value) {
    if (field == value) return false;
    field = std::forward<Value>(value);
    owner.NoteChange();
    return true;
}

}  // namespace zb
