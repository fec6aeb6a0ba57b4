/*
 * Shows the state of the debugged script in a window of read-only panes and turns the user's
 * clicks into work for others to collect. Show refills every pane from the view it is given, so
 * nothing in the panes outlasts the next call. The run buttons and the closing of the window put
 * Command events on a queue held by reference, which must outlive the window. The entry field's
 * buttons instead add text commands to `edits_`. The window places itself beside the game once per
 * opening and afterwards stays where the user puts it.
 */
#include "platform/desktop/DebuggerWindow.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>

namespace tolv {
namespace {

QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// One fixed-width face that has the Japanese glyphs too (IPAGothic gives
// every character one or two columns), so that the columns of the source,
// the call stack, the watches and the log line up whatever a line holds.
QFont SourceFont() {
    QFont font("IPAGothic");
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    // QFontInfo describes the font really matched, so this catches a missing face that was
    // replaced by a proportional one.
    if (!QFontInfo(font).fixedPitch()) font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    return font;
}

QPlainTextEdit* TextPane(QWidget* parent, int lines) {
    auto* pane = new QPlainTextEdit(parent);
    pane->setReadOnly(true);
    pane->setLineWrapMode(QPlainTextEdit::NoWrap);
    pane->setFont(SourceFont());
    // Needs the font set first, as the height is counted in its lines. It is a minimum only: the
    // layout may give the pane more.
    pane->setMinimumHeight(pane->fontMetrics().lineSpacing() * lines + 8);
    return pane;
}

QLabel* Caption(QWidget* parent, const char* utf8) {
    return new QLabel(QString::fromUtf8(utf8), parent);
}

}  // namespace

// Picks the side of the game with more room, the right one on a tie. On a 1920x1040 desk at 0,0, a
// game of 800x600 at 200,100 leaves 912 pixels on the right and 192 on the left, so a wanted
// 520x720 lands at 1008,100 in full size.
QRect BesideTheGame(const QRect& desk, const QRect& game, const QSize& wanted) {
    constexpr int kGap = 8, kNarrowest = 240;
    const int roomRight = desk.x() + desk.width() - (game.x() + game.width()) - kGap;
    const int roomLeft = game.x() - desk.x() - kGap;
    const int height = std::min(wanted.height(), desk.height());
    // Level with the game's top, but moved up where the window would run off the desk: with a
    // height of 720 on a desk 1040 high, a game at y 500 gives 320.
    const int top =
        std::clamp(game.y(), desk.y(), std::max(desk.y(), desk.y() + desk.height() - height));
    const int room = std::max(roomRight, roomLeft);
    // Neither side has 240 pixels: the window goes to the desk's right edge and may cover part of
    // the game.
    if (room < kNarrowest) {
        const int width = std::min(wanted.width(), desk.width());
        return QRect(desk.x() + desk.width() - width, top, width, height);
    }
    // Shrinks to the room there is, so that the window does not reach over the game.
    const int width = std::min(wanted.width(), room);
    const int x = roomRight >= roomLeft ? game.x() + game.width() + kGap : game.x() - kGap - width;
    return QRect(x, top, width, height);
}

// Without a parent this is a top-level window of its own. The widgets made below belong to it and
// Qt deletes them with it.
DebuggerWindow::DebuggerWindow(std::deque<InputEvent>& queue)
    : QWidget(nullptr, Qt::Window), queue_(queue) {
    setWindowTitle(QString::fromUtf8("デバッグウィンドウ"));
    auto* layout = new QVBoxLayout(this);
    place_ = new QLabel(this);
    layout->addWidget(place_);
    auto* buttons = new QHBoxLayout;
    continue_ = new QPushButton(QString::fromUtf8("続行"), this);
    step_ = new QPushButton(QString::fromUtf8("ステップ"), this);
    stepOver_ = new QPushButton(QString::fromUtf8("ステップオーバー"), this);
    for (auto [button, command] :
         {std::pair{continue_, kDebuggerContinue}, std::pair{step_, kDebuggerStep},
          std::pair{stepOver_, kDebuggerStepOver}}) {
        // A plain copy, because a C++17 lambda cannot capture a structured binding.
        const int id = command;
        connect(button, &QPushButton::clicked, this, [this, id] { Send(id); });
        buttons->addWidget(button);
    }
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addWidget(Caption(this, "スクリプト"));
    source_ = TextPane(this, 11);
    layout->addWidget(source_);
    auto* panes = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->addWidget(Caption(this, "コールスタック"));
    stack_ = TextPane(this, 4);
    left->addWidget(stack_);
    auto* right = new QVBoxLayout;
    right->addWidget(Caption(this, "ウォッチ"));
    watches_ = TextPane(this, 4);
    right->addWidget(watches_);
    panes->addLayout(left);
    panes->addLayout(right);
    layout->addLayout(panes);
    // Breakpoints and watches typed in: "*label" or "0.txt:12", "%1", "$2", "?3[1]", an alias.
    auto* edit = new QHBoxLayout;
    entry_ = new QLineEdit(this);
    entry_->setPlaceholderText(QString::fromUtf8("*ラベル / 0.txt:12 / %1"));
    edit->addWidget(entry_);
    for (auto [caption, verb] : {std::pair{"ブレーク", "break"}, std::pair{"ウォッチ", "watch"},
                                 std::pair{"削除", "remove"}}) {
        auto* button = new QPushButton(QString::fromUtf8(caption), this);
        // A std::string copy, so that the comparison with "remove" in the handler compares text
        // and not pointers.
        const std::string what = verb;
        connect(button, &QPushButton::clicked, this, [this, what] {
            // Blanks around the text are cut off, and an entry of blanks alone does nothing.
            const std::string text = entry_->text().trimmed().toStdString();
            if (text.empty()) return;
            // The text is not examined to tell a breakpoint from a watch, so both removals are
            // queued: "%1" gives "unbreak %1" and "unwatch %1".
            if (what == "remove") {
                edits_.push_back("unbreak " + text);
                edits_.push_back("unwatch " + text);
            } else {
                edits_.push_back(what + " " + text);
            }
            entry_->clear();
        });
        edit->addWidget(button);
    }
    layout->addLayout(edit);
    layout->addWidget(Caption(this, "ブレークポイント"));
    breakpoints_ = TextPane(this, 2);
    layout->addWidget(breakpoints_);
    layout->addWidget(Caption(this, "実行ログ"));
    lines_ = TextPane(this, 10);
    layout->addWidget(lines_);
    resize(520, 720);
}

void DebuggerWindow::Show(const DebuggerView& view, const QRect& gameFrame) {
    QString place = FromUtf8(view.place);
    if (view.stopped) place += QString::fromUtf8("  停止中: ") + FromUtf8(view.reason);
    place_->setText(place);
    // The run commands can be clicked only while the script is stopped.
    for (QPushButton* b : {continue_, step_, stepOver_})
        b->setEnabled(view.stopped);

    QStringList source;
    for (size_t i = 0; i < view.source.size(); ++i) {
        // Both prefixes are two characters wide, so the marked line stays in column with the rest.
        // An index outside the list marks no line.
        const bool current = static_cast<int>(i) == view.sourceCurrent;
        source << (current ? QString("> ") : QString("  ")) + FromUtf8(view.source[i]);
    }
    // The source is shown only at a stop; while the script runs the pane is empty.
    source_->setPlainText(view.stopped ? source.join('\n') : QString());
    QStringList stack;
    for (const std::string& frame : view.callStack)
        stack << FromUtf8(frame);
    stack_->setPlainText(stack.join('\n'));
    QStringList watches;
    for (const auto& [name, value] : view.watches)
        watches << FromUtf8(name) + " = " + FromUtf8(value);
    watches_->setPlainText(watches.join('\n'));
    QStringList breakpoints;
    for (const std::string& b : view.breakpoints)
        breakpoints << FromUtf8(b);
    breakpoints_->setPlainText(breakpoints.join('\n'));
    QStringList lines;
    for (const std::string& line : view.lines)
        lines << FromUtf8(line);
    lines_->setPlainText(lines.join('\n'));
    // Setting the text puts the view back at the top, so the log is scrolled down again to its
    // last lines.
    lines_->verticalScrollBar()->setValue(lines_->verticalScrollBar()->maximum());

    // Placed before it is shown, so that it does not appear elsewhere first and then jump.
    if (!placed_) PlaceBeside(gameFrame);
    if (!isVisible()) show();
    // Comes to the front only at a stop; updates during a run leave the order of the windows
    // alone.
    if (view.stopped) raise();
}

void DebuggerWindow::PlaceBeside(const QRect& gameFrame) {
    // Set even when no place can be worked out below, so placing is tried once per opening and not
    // at each update.
    placed_ = true;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || gameFrame.isEmpty()) return;
    // Uses the present size: 520x720 from the constructor at first, later whatever the user has
    // made it.
    setGeometry(BesideTheGame(screen->availableGeometry(), gameFrame, size()));
}

void DebuggerWindow::Send(int command) {
    // Looks like a menu command to whoever reads the queue; only the value tells it apart, so the
    // debugger's numbers must differ from the menu's identifiers.
    InputEvent e;
    e.kind = InputEvent::Kind::Command;
    e.value = command;
    queue_.push_back(e);
}

void DebuggerWindow::closeEvent(QCloseEvent* ev) {
    ev->accept();
    // Lets the next Show place the window beside the game again, wherever that then is. A close()
    // from the program comes through here too and queues the same command.
    placed_ = false;
    Send(kDebuggerClose);
}

}  // namespace tolv
