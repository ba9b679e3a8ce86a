#pragma once

#include "plusitem/ui/NavigatorButton.h"

namespace plusitem::ui {

// Which of the navigator's buttons are enabled, from what the bar knows of its record set. The
// buttons fall into two groups that are recomputed at different moments: the moving group
// (First, Prior, Next, Last and Delete) when the current record or the records change, the
// editing group (Insert, Edit, Post, Cancel and Refresh) when editing starts or ends. Post also
// writes the changes still in the change log, so it follows the records as well.
struct NavigatorEnabling {
    bool open = false;       // the bar is enabled and linked to an open record set
    bool canModify = false;  // the record set accepts changes
    bool editing = false;    // edit or insert
    bool pending = false;    // changes in the change log, not yet in the database
    bool atStart = false;    // the record set's position flags
    bool atEnd = false;

    bool enables(NavigatorButton button) const;
    static bool movingGroup(NavigatorButton button);
    // Recomputed when the current record or the records change: the moving group and Post.
    static bool followsRecords(NavigatorButton button);
};

}  // namespace plusitem::ui
