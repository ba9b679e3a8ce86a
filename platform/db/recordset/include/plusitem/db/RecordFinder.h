#pragma once

#include <optional>
#include <string>
#include <vector>

namespace plusitem::db {

class ClientDataSet;
class Field;

// Finds a record by a text typed by the user, in the rows the record set holds (never the
// database): a record matches when one of its prefix fields starts with the text or one of its
// contains fields holds it. Code page 950 bytes, character by character: single-byte letters
// without regard to case, a double-byte character (user-defined ones too) only whole.
class RecordFinder {
  public:
    RecordFinder(const ClientDataSet& dataSet, std::vector<const Field*> prefixFields,
                 std::vector<const Field*> containsFields);

    enum class Direction { Forward, Backward };
    struct Found {
        int record = -1;
        bool wrapped = false;  // found only past the end (or the start), from the other side
    };
    // The first match from the record from on (included) in direction, going round the end once;
    // from may lie one past either end (the search then starts round it).
    std::optional<Found> find(const std::string& text, int from, Direction direction) const;

    bool matches(int record, const std::string& text) const;

  private:
    const ClientDataSet& dataSet_;
    std::vector<const Field*> prefixFields_;
    std::vector<const Field*> containsFields_;
};

}  // namespace plusitem::db
