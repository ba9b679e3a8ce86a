// A small host for the Plus_item plug-in: loads libPlus_item.so by path with dlopen, resolves its
// three exports, and offers a button that opens the dialog and a field that shows the item ID the
// dialog hands back.
//
//   plusitem-host [--library PATH] [--screenshot FILE]
//
// Without --library it loads the plug-in beside itself, or else the installed one.
// --screenshot opens the dialog at once, saves a picture of it to FILE, closes it and exits.

#include <dlfcn.h>
#include <iconv.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>
#include <string>

#include "Plus_item.h"

namespace {

QString fromCp950(const char* bytes) {
    iconv_t cd = iconv_open("UTF-8", "CP950");
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return QString::fromLatin1(bytes);
    }
    std::string in(bytes);
    std::string out(in.size() * 4 + 4, '\0');
    char* src = in.data();
    size_t left = in.size();
    char* dst = out.data();
    size_t room = out.size();
    iconv(cd, &src, &left, &dst, &room);
    iconv_close(cd);
    out.resize(out.size() - room);
    return QString::fromUtf8(out.data(), static_cast<qsizetype>(out.size()));
}

struct PlugIn {
    void* handle = nullptr;
    PlusItemShowDlgFn showDlg = nullptr;
    PlusItemGetNewIDFn getNewId = nullptr;
};

PlugIn load(const QString& path) {
    PlugIn p;
    p.handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (p.handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", qPrintable(path), dlerror());
        return p;
    }
    p.showDlg = reinterpret_cast<PlusItemShowDlgFn>(dlsym(p.handle, "ShowDlg"));
    p.getNewId = reinterpret_cast<PlusItemGetNewIDFn>(dlsym(p.handle, "GetNewID"));
    return p;
}

// The plug-in beside the program (the build tree), else the installed one, found from the
// installed program's folder.
QString defaultPlugIn() {
    const QString folder = QCoreApplication::applicationDirPath();
    const QFileInfo beside(folder + "/libPlus_item.so");
    if (beside.exists()) {
        return beside.absoluteFilePath();
    }
    return QFileInfo(folder + "/" PLUSITEM_INSTALLED_PLUGIN).absoluteFilePath();
}

QWidget* dialogWindow() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && w->windowTitle() == QStringLiteral("加減項目")) {
            return w;
        }
    }
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption({"library", "The plug-in to load.", "path", defaultPlugIn()});
    parser.addOption({"screenshot", "Open the dialog, save a picture of it and exit.", "file"});
    parser.process(app);

    const PlugIn plugIn = load(parser.value("library"));
    if (plugIn.showDlg == nullptr || plugIn.getNewId == nullptr) {
        return 1;
    }

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("主程式"));
    auto* central = new QWidget;
    auto* layout = new QVBoxLayout(central);
    auto* open = new QPushButton(QStringLiteral("加減項目..."));
    auto* row = new QHBoxLayout;
    auto* idField = new QLineEdit;
    idField->setReadOnly(true);
    idField->setObjectName("newId");
    row->addWidget(new QLabel(QStringLiteral("項目代號:")));
    row->addWidget(idField);
    layout->addWidget(open);
    layout->addLayout(row);
    window.setCentralWidget(central);
    window.resize(360, 120);

    auto showDialog = [&] {
        plugIn.showDlg();
        idField->setText(fromCp950(plugIn.getNewId()));
    };
    QObject::connect(open, &QPushButton::clicked, &window, showDialog);
    window.show();

    if (parser.isSet("screenshot")) {
        const QString file = parser.value("screenshot");
        int status = 1;
        // The timer fires inside the dialog's own loop, once the dialog has painted.
        QTimer::singleShot(1500, &app, [&] {
            if (QWidget* dialog = dialogWindow()) {
                status = dialog->grab().save(file) ? 0 : 1;
                std::printf("screenshot of the dialog saved to %s\n", qPrintable(file));
                dialog->close();
            }
        });
        QTimer::singleShot(0, &app, [&] {
            showDialog();
            std::printf("GetNewID: %s\n", idField->text().toUtf8().constData());
            app.exit(status);
        });
    }
    return app.exec();
}
