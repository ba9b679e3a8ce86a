#pragma once

#include <QObject>
#include <QPointer>
#include <functional>

class QWidget;

namespace plusitem::ui {

// Runs one window modally on the calling thread with a loop of our own: it processes events until
// a result is set or the application is asked to quit. Not a nested QEventLoop::exec, which Qt
// refuses once a quit was requested and which would leave later dialogs of the library dead.
class ModalRun : public QObject {
    Q_OBJECT
public:
    enum Result { None = 0, Ok = 1, Cancel = 2 };

    // closeStep runs once a result is set (not after a quit); when it throws, the close is
    // abandoned: the result returns to None, the error is shown and the run goes on.
    explicit ModalRun(std::function<void()> closeStep);
    ~ModalRun() override;

    int exec(QWidget& window);
    void setResult(int result) { result_ = result; }
    int result() const { return result_; }
    bool running() const { return running_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> closeStep_;
    int result_ = None;
    bool running_ = false;
    bool quitRequested_ = false;
};

}  // namespace plusitem::ui
