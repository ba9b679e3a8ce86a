#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plusitem::db {

class ClientDataSet;
class Field;

// Finds a record by a text typed by the user, in the rows the record set holds (never the
// database): a record matches when one of its prefix fields starts with the text, one of its
// contains fields holds it, or the text shown through one of its look-ups holds it. Code page 950
// bytes, character by character: single-byte letters without regard to case, a full-width Latin
// letter, digit or sign as its ordinary form, any other double-byte character (user-defined ones
// too) only whole. Threads: the record set's owner's (the dialog's thread), as the record set is;
// its members are set at construction and only read after.
class RecordFinder {
  public:
    // A calculated field shown through a look-up (an account's name by the account number): the
    // keys whose shown text holds the text looked for are asked for once per search, and a record
    // matches when its key field holds one of them, so that a search over many rows looks each
    // key up once, not each row.
    struct Lookup {
        const Field* key = nullptr;
        std::function<std::vector<std::string>(const std::string& text)> keysHolding;
    };

    RecordFinder(const ClientDataSet& dataSet, std::vector<const Field*> prefixFields,
                 std::vector<const Field*> containsFields, std::vector<Lookup> lookups = {});

    enum class Direction { Forward, Backward };
    struct Found {
        int record = -1;
        bool wrapped = false;  // found only past the end (or the start), from the other side
    };
    // The first match from the record from on (included) in direction, going round the end once;
    // from may lie one past either end (the search then starts round it). Raises what a look-up
    // raises.
    std::optional<Found> find(const std::string& text, int from, Direction direction) const;

  private:
    using KeySets = std::vector<std::set<std::string, std::less<>>>;
    bool matches(int record, const std::string& text, const KeySets& keys) const;

    const ClientDataSet& dataSet_;
    std::vector<const Field*> prefixFields_;
    std::vector<const Field*> containsFields_;
    std::vector<Lookup> lookups_;
};

}  // namespace plusitem::db
