#pragma once

#include <string>

#include "plusitem/db/FieldDef.h"
#include "plusitem/db/Value.h"

namespace plusitem::db {

class ClientDataSet;
class FieldHost;

// One field of a record set, owned by it. Reads and writes address the record set's active
// record: the current record (its edit buffer in edit or insert), or, inside the calculate-fields
// handler, the record being computed. The *At(recordIndex) readers address any record instead.
//
// Text fields take code page 950 bytes cut to the field's size, never inside a double-byte
// character; the empty text sets no value. Float fields show and read the general number
// format of FloatText with the record set's decimal separator.
class Field {
  public:
    // host: the record set as the field reads and writes it (dataSet itself).
    Field(ClientDataSet& dataSet, FieldHost& host, FieldDef def);
    Field(const Field&) = delete;
    Field& operator=(const Field&) = delete;

    ClientDataSet& dataSet() const { return dataSet_; }
    const std::string& fieldName() const { return def_.name; }
    FieldKind kind() const { return def_.kind; }
    bool calculated() const { return def_.kind == FieldKind::Calculated; }
    FieldType dataType() const { return def_.type; }
    // Bytes a text field holds: the declared size, or the column's when that is narrower.
    int size() const { return size_; }
    bool required() const { return def_.required; }
    bool readOnly() const { return readOnly_; }
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    const std::string& displayLabel() const { return def_.displayLabel; }
    void setDisplayLabel(std::string label);
    // The label, or the name when there is none: what messages about the field show.
    const std::string& displayName() const;
    int displayWidth() const { return def_.displayWidth; }
    void setDisplayWidth(int width);
    // Whether a control may change the field: not read-only, not calculated, and the record set
    // can be modified.
    bool canModify() const;

    bool isNull() const;
    Value value() const;
    std::string asString() const;  // no value: the empty text
    double asFloat() const;        // no value: 0
    void setValue(const Value& value);
    // Fails for a float field with "'%s' is not a valid floating point value for field '%s'".
    void setAsString(const std::string& text);
    void setAsFloat(double value);
    void clear();

    // The field's value and text in any record (see ClientDataSet::valueAt).
    Value valueAt(int recordIndex) const;
    std::string textAt(int recordIndex) const;
    // The text form of a value of this field.
    std::string textOf(const Value& value) const;

    // Binding, set by the record set when it opens.
    int columnIndex() const { return columnIndex_; }
    int calcIndex() const { return calcIndex_; }

  private:
    friend class ClientDataSet;
    Value converted(const Value& value) const;

    ClientDataSet& dataSet_;
    FieldHost& host_;
    FieldDef def_;
    int size_;
    bool readOnly_ = false;
    int columnIndex_ = -1;
    int calcIndex_ = -1;
};

}  // namespace plusitem::db
