#pragma once

namespace plusitem::db {

// The states of a record set. CalcFields is the brief state in which calculated fields of one
// record are computed; it is never reported to data sources or controls.
enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

}  // namespace plusitem::db
