#pragma once

#include "plusitem/db/FormatSettings.h"
#include "plusitem/db/Value.h"

namespace plusitem::db {

class Field;

// The record set as its fields see it: where a field reads and writes its value.
class FieldHost {
  public:
    // The field's value in the active record, and a new one for it.
    virtual Value fieldValue(const Field& field) const = 0;
    virtual void setFieldValue(Field& field, Value value) = 0;
    // The field's value in any record.
    virtual Value valueAt(int recordIndex, const Field& field) const = 0;
    virtual bool canModify() const = 0;
    virtual const FormatSettings& formatSettings() const = 0;
    // A field's label or width changed.
    virtual void fieldLayoutChanged() = 0;

  protected:
    ~FieldHost() = default;
};

}  // namespace plusitem::db
