#pragma once
// How the star list knows that it changed. The list owns one ChangeCounter; every record of
// the list that can be edited in place (systems, components, locations, name sets, extra
// photometry, extra data) carries a pointer to it, given by the parent that hands the record
// out for editing. A setter that changes a record's value counts one change, so whoever edits
// through the model never has to remember to mark the list.
//
// Copies start detached: a copy edited elsewhere (a worker's, a dialog's) counts nothing.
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
    void Bump() {
        ++count_;
        if (listener_) listener_();
    }
    // A name set changed: the list brings the catalogue's identifier map up to date first.
    void BumpNames(const StarNames& names) {
        ++count_;
        if (namesListener_) namesListener_(names);
        if (listener_) listener_();
    }
    void SetNamesListener(std::function<void(const StarNames&)> listener) { namesListener_ = std::move(listener); }
    // Called after every change (the window's modified mark); empty for none.
    void SetListener(std::function<void()> listener) { listener_ = std::move(listener); }
    // Tells the listener without counting (the list was saved or replaced).
    void Notify() const {
        if (listener_) listener_();
    }

private:
    std::uint64_t count_ = 0;
    std::function<void()> listener_;
    std::function<void(const StarNames&)> namesListener_;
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
