/*
 * Field wraps one column's definition and routes every read and write through its FieldHost,
 * converting between text, floats and stored values on the way. Reads go to host_.fieldValue or
 * host_.valueAt, and text is formatted with the host's decimal separator. For a float field,
 * writes go through a parse in setAsString and then setAsFloat. Other writes pass through
 * converted, which cuts string values to size_ and turns integers into reals, before reaching
 * host_.setFieldValue. Changes to the label or width tell the host to redo its layout.
 */
#include "plusitem/db/Field.h"

#include "plusitem/db/Cp950Bytes.h"
#include "plusitem/db/Error.h"
#include "plusitem/db/FieldHost.h"
#include "plusitem/db/FloatText.h"

namespace plusitem::db {

Field::Field(ClientDataSet& dataSet, FieldHost& host, FieldDef def)
    : dataSet_(dataSet), host_(host), def_(std::move(def)), size_(def_.size) {}

void Field::setDisplayLabel(std::string label) {
    def_.displayLabel = std::move(label);
    host_.fieldLayoutChanged();
}

void Field::setDisplayWidth(int width) {
    def_.displayWidth = width;
    host_.fieldLayoutChanged();
}

const std::string& Field::displayName() const {
    // An empty label falls back to the field's name.
    return def_.displayLabel.empty() ? def_.name : def_.displayLabel;
}

bool Field::canModify() const {
    return !readOnly_ && !calculated() && host_.canModify();
}

bool Field::isNull() const {
    return value().isNull();
}

Value Field::value() const {
    return host_.fieldValue(*this);
}

std::string Field::textOf(const Value& v) const {
    if (v.isText()) {
        return v.bytes();
    }
    if (v.isReal()) {
        return FloatText::format(v.realValue(), host_.formatSettings().decimalSeparator);
    }
    return std::string();
}

std::string Field::asString() const {
    return textOf(value());
}

double Field::asFloat() const {
    const Value v = value();
    if (v.isReal()) {
        return v.realValue();
    }
    if (v.isText()) {
        // Text that does not parse reads as 0, and so do null and other kinds of value.
        return FloatText::parse(v.bytes(), host_.formatSettings().decimalSeparator).value_or(0);
    }
    return 0;
}

Value Field::converted(const Value& v) const {
    if (v.isNull()) {
        return v;
    }
    if (def_.type == FieldType::String) {
        std::string text =
            Cp950Bytes::cut(v.isText() ? v.bytes() : textOf(v), static_cast<std::size_t>(size_));
        if (text.empty()) {
            return Value();  // the empty text holds no value, so the required check sees it
        }
        return Value::text(std::move(text));
    }
    if (v.isInteger()) {
        // A negative scale divides by ten once per step, so raw 12345 with scale -2 gives 123.45.
        double d = static_cast<double>(v.integerValue().raw);
        for (int i = v.integerValue().scale; i < 0; ++i) {
            d /= 10;
        }
        return Value::real(d);
    }
    return v;
}

void Field::setValue(const Value& v) {
    // Text given to a float field is parsed with the host's decimal separator instead of being
    // stored as text.
    if (def_.type == FieldType::Float && v.isText()) {
        setAsString(v.bytes());
        return;
    }
    host_.setFieldValue(*this, converted(v));
}

void Field::setAsString(const std::string& text) {
    if (def_.type == FieldType::Float) {
        // Empty text sets null rather than failing the parse.
        if (text.empty()) {
            clear();
            return;
        }
        const auto number = FloatText::parse(text, host_.formatSettings().decimalSeparator);
        if (!number) {
            throw Error("'" + text + "' is not a valid floating point value for field '" +
                        displayName() + "'");
        }
        setAsFloat(*number);
        return;
    }
    setValue(Value::text(text));
}

void Field::setAsFloat(double v) {
    if (def_.type == FieldType::String) {
        setValue(Value::text(FloatText::format(v, host_.formatSettings().decimalSeparator)));
        return;
    }
    host_.setFieldValue(*this, Value::real(v));
}

void Field::clear() {
    host_.setFieldValue(*this, Value());
}

Value Field::valueAt(int recordIndex) const {
    return host_.valueAt(recordIndex, *this);
}

std::string Field::textAt(int recordIndex) const {
    return textOf(valueAt(recordIndex));
}

}  // namespace plusitem::db
