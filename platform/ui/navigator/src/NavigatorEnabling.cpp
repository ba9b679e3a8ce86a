/*
 * Works out which navigator buttons are enabled from the record set's flags (open, atStart, atEnd,
 * canModify, editing, pending), and sorts the buttons into the groups that follow moves between
 * records.
 */
#include "plusitem/ui/NavigatorEnabling.h"

namespace plusitem::ui {

// A closed set disables every button, whatever the other flags say.
bool NavigatorEnabling::enables(NavigatorButton button) const {
    if (!open) {
        return false;
    }
    switch (button) {
        case NavigatorButton::First:
        case NavigatorButton::Prior:
            return !atStart;
        case NavigatorButton::Next:
        case NavigatorButton::Last:
            return !atEnd;
        case NavigatorButton::Insert:
        case NavigatorButton::Refresh:
            return canModify;
        case NavigatorButton::Delete:
            // Both flags at once: there is no record to delete.
            return canModify && !(atStart && atEnd);
        case NavigatorButton::Edit:
            return canModify && !editing;
        case NavigatorButton::Post:
            // Either flag is enough; e.g. editing false with pending true still enables Post.
            return canModify && (editing || pending);
        case NavigatorButton::Cancel:
            return canModify && editing;
    }
    return false;
}

// The four moving buttons and Delete form the group; every other button answers false.
bool NavigatorEnabling::movingGroup(NavigatorButton button) {
    switch (button) {
        case NavigatorButton::First:
        case NavigatorButton::Prior:
        case NavigatorButton::Next:
        case NavigatorButton::Last:
        case NavigatorButton::Delete:
            return true;
        default:
            return false;
    }
}

// True for the moving group and for Post.
bool NavigatorEnabling::followsRecords(NavigatorButton button) {
    return movingGroup(button) || button == NavigatorButton::Post;
}

}  // namespace plusitem::ui
