#include "plusitem/ui/ErrorText.h"

namespace plusitem::ui {

QString ErrorText::withFullStop(const QString& message) {
    if (message.isEmpty() || message.back().unicode() <= u'.')
        return message;
    // A sentence that already ends, in Latin or in Chinese, gets no second stop.
    static const QString enders = QStringLiteral("!?\u3002\uFF01\uFF1F");
    if (enders.contains(message.back()))
        return message;
    return message + u'.';
}

QString ErrorText::applicationTitle(const QString& programPath) {
    QString name = programPath.mid(programPath.lastIndexOf(u'/') + 1);
    const qsizetype stop = name.indexOf(u'.');
    if (stop >= 0)
        name.truncate(stop);
    if (name.size() > 1)
        name = name.left(1) + name.mid(1).toLower();
    return name;
}

}  // namespace plusitem::ui
