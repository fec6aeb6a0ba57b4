#pragma once
// The debugger's window: a window of its own beside the game's (never over
// it) with the place of the script, the last commands and trace lines, and
// at a stop the script around it, the call stack, the watches and the
// continue, step and step over buttons. Its buttons and its closing reach
// the engine as menu commands in the input queue.
#include <QWidget>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "platform/DebuggerPort.h"
#include "platform/InputPort.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tolv {

// Where the debugger's window goes on the screen's free area `desk`: beside
// the game's frame on the side with more room, as wide as it wants or as
// that room allows down to 240 pixels; when neither side has that much, at
// the screen's right edge (the only case where it covers the game).
QRect BesideTheGame(const QRect& desk, const QRect& game, const QSize& wanted);

class DebuggerWindow : public QWidget {
  public:
    explicit DebuggerWindow(std::deque<InputEvent>& queue);

    void Show(const DebuggerView& view, const QRect& gameFrame);
    // What the author added or removed since the last call ("break *a", ...).
    std::vector<std::string> TakeEdits() { return std::exchange(edits_, {}); }

  protected:
    void closeEvent(QCloseEvent* ev) override;

  private:
    void Send(int command);
    void PlaceBeside(const QRect& gameFrame);

    std::deque<InputEvent>& queue_;
    QLabel* place_;
    QPlainTextEdit* source_;
    QPlainTextEdit* stack_;
    QPlainTextEdit* watches_;
    QPlainTextEdit* breakpoints_;
    QLineEdit* entry_;
    std::vector<std::string> edits_;
    QPlainTextEdit* lines_;
    QPushButton* continue_;
    QPushButton* step_;
    QPushButton* stepOver_;
    bool placed_ = false;
};

}  // namespace tolv
