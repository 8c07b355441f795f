/*
 * Keeps each distinct non-empty text once in a process-wide map, keyed by a view of the entry's
 * own text, with a count of the fields holding it. Acquire finds or makes an entry, Share adds a
 * holder and Release drops one, erasing and deleting the entry at zero. Every count change happens
 * under the table's mutex.
 */
#include "session/shared_text.h"

#include <mutex>
#include <unordered_map>

namespace velmora::session {

struct SharedText::Entry {
    std::string text;
    mutable size_t holders = 0;  // under the table's lock
};

namespace {

struct Table {
    std::mutex lock;
    std::unordered_map<std::string_view, SharedText::Entry*> entries;  // keyed by each entry's own text
};

// Never destroyed: records held by other statics may let go of their texts
// after this file's statics are gone.
Table& TheTable() {
    static Table* table = new Table;
    return *table;
}

}  // namespace

const std::string& SharedText::Get() const {
    // Function-static, so a field with no entry still returns a reference that outlives the call.
    static const std::string empty;
    return entry_ != nullptr ? entry_->text : empty;
}

const SharedText::Entry* SharedText::Acquire(std::string_view text) {
    if (text.empty()) return nullptr;
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    const auto found = table.entries.find(text);
    if (found != table.entries.end()) {
        ++found->second->holders;
        return found->second;
    }
    // The count starts at 1 for the caller. The map key views entry->text, so the key stays valid
    // exactly as long as the entry does.
    auto* entry = new Entry{std::string(text), 1};
    try {
        table.entries.emplace(std::string_view(entry->text), entry);
    } catch (...) {
        // The entry never reached the table, so no other field can hold it and it is freed before
        // the error goes on.
        delete entry;
        throw;
    }
    return entry;
}

const SharedText::Entry* SharedText::Share(const Entry* entry) {
    if (entry == nullptr) return nullptr;
    std::lock_guard<std::mutex> hold(TheTable().lock);
    ++entry->holders;
    return entry;
}

void SharedText::Release(const Entry* entry) {
    if (entry == nullptr) return;
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    if (--entry->holders != 0) return;
    // Erased by its own text before the delete, because the key is a view into that text.
    table.entries.erase(std::string_view(entry->text));
    delete entry;
}

size_t SharedText::TableSize() {
    Table& table = TheTable();
    std::lock_guard<std::mutex> hold(table.lock);
    return table.entries.size();
}

}  // namespace velmora::session
