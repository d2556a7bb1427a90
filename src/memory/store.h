// store.h - the program's one memory table, which every front end shows and
// changes: the full screen's memory screens and the browser pages alike.
//
// Beside the table it keeps the radio's table as far as the last read or
// load tells (a channel read is what the radio holds; a channel loaded
// holds what was typed in), so the channels a load would change are known
// to whoever shows them; when that was, and whether by a read or a load;
// and a revision that every change counts up. Whoever shows the table is
// told of each change (listen), or compares the revision it showed.
//
// A transfer of the operator's holds the table (beginTransfer): the other
// front ends refuse to change it meanwhile, where the operator is never
// refused. After each whole read or load the radio's table is kept
// (TableKeeper, kept_table.h), so that the next run starts with it.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "table.h"

namespace paragon::memory {

// When the radio's table was last read back or loaded, and which of the two.
struct RadioMark {
    enum class Kind { READ, LOADED };
    Kind kind = Kind::READ;
    std::chrono::system_clock::time_point at{};
    bool operator==(const RadioMark&) const = default;
};

// The radio's table with its mark: what is kept from one run to the next.
struct KeptTable {
    MemoryTable table;
    RadioMark mark;
};

class TableKeeper {
public:
    virtual ~TableKeeper() = default;
    // The table kept by an earlier run; none when there is none.
    virtual std::optional<KeptTable> load() = 0;
    virtual void keep(const KeptTable& kept) = 0;
};

class MemoryStore {
public:
    // The clock marks each read and load; the keeper, if any, keeps them.
    explicit MemoryStore(platform::Clock& clock, TableKeeper* keeper = nullptr) : clock_(clock), keeper_(keeper) {}
    MemoryStore(const MemoryStore&) = delete;
    MemoryStore& operator=(const MemoryStore&) = delete;

    const MemoryTable& table() const { return table_; }
    const MemoryTable& radioTable() const { return radio_; }
    const std::optional<RadioMark>& radioMark() const { return mark_; }
    std::uint64_t revision() const { return revision_; }
    // The channels a load would change on the radio (channel_diff.h): first
    // those emptied here that the radio's table holds, to be cleared, then
    // in order those that are not empty whose radio form differs from the
    // radio's table. Every channel that is not empty while nothing was read
    // or loaded yet.
    std::vector<int> changedChannels() const;

    // The table and the radio's table as the keeper kept them; false when
    // it has none (the store is left as it was).
    bool restore();

    // Edits: the table alone.
    void setChannel(int n, const MemoryChannel& channel);
    void setField(int n, Field field, const std::string& text);
    void replaceTable(const MemoryTable& table);  // a file retrieved, a CSV taken in

    // The radio's side. A channel read goes into both tables; a channel
    // loaded is what the radio's table holds now. Once a whole read or load
    // has ended, it is marked with the clock's time and kept.
    void channelRead(int n, const MemoryChannel& channel);
    void channelLoaded(int n, const MemoryChannel& channel);
    void radioDone(RadioMark::Kind kind);

    // While one of these lives, an operator's transfer holds the table.
    class Transfer {
    public:
        explicit Transfer(MemoryStore& store) : store_(store) { ++store_.transfers_; }
        ~Transfer() { --store_.transfers_; }
        Transfer(const Transfer&) = delete;
        Transfer& operator=(const Transfer&) = delete;

    private:
        MemoryStore& store_;
    };
    bool transferring() const { return transfers_ > 0; }

    // Told after every change, until the Listening returned is gone.
    class Listening {
    public:
        Listening(MemoryStore& store, int id) : store_(&store), id_(id) {}
        ~Listening() {
            if (store_) store_->listeners_.erase(id_);
        }
        Listening(Listening&& other) noexcept : store_(other.store_), id_(other.id_) { other.store_ = nullptr; }
        Listening(const Listening&) = delete;
        Listening& operator=(const Listening&) = delete;
        Listening& operator=(Listening&&) = delete;

    private:
        MemoryStore* store_;
        int id_;
    };
    [[nodiscard]] Listening listen(std::function<void()> told);

private:
    void changed();

    platform::Clock& clock_;
    TableKeeper* keeper_;
    MemoryTable table_;
    MemoryTable radio_;
    std::optional<RadioMark> mark_;
    std::uint64_t revision_ = 1;
    int transfers_ = 0;
    std::map<int, std::function<void()>> listeners_;
    int nextListener_ = 0;
};

}  // namespace paragon::memory
