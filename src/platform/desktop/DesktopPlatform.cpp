// The desktop backend on Qt Widgets: a main window whose central area shows
// the game picture scaled to fit with its aspect kept (black outside it), in
// a window of 1, 2 or 3 times the game's size, resized, maximised or in full
// screen alike; the menu bar built from the engine's model, real message
// boxes and dialogs, and input queued until a wait loop pumps it. The
// window's place, size and scaling are kept per game in the player's
// settings file.
#include "platform/desktop/DesktopPlatform.h"
#include "platform/desktop/DebuggerWindow.h"
#include "platform/desktop/SdlAudio.h"
#include "platform/desktop/SdlGamePads.h"
#include "platform/desktop/SpeechService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QCryptographicHash>
#include <QCursor>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSlider>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QValidator>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <deque>
#include <filesystem>
#include <limits>
#include <map>
#include <set>

#include "core/ShiftJis.h"
#include "core/Surface.h"
#include "platform/KeyNames.h"
#include "platform/RunEnd.h"
#include "platform/desktop/Fonts.h"

namespace tolv {
namespace {

QString FromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<int>(s.size()));
}

// The input dialog's edit box takes only what has a Shift-JIS form, 255
// bytes of it at most, refusing the rest as it is typed.
class SjisValidator : public QValidator {
  public:
    using QValidator::QValidator;
    State validate(QString& input, int&) const override {
        const std::string utf8 = input.toStdString();
        const std::string sjis = Utf8ToSjis(utf8);
        if (SjisToUtf8(sjis) != utf8 || sjis.size() > 255) return Invalid;
        return Acceptable;
    }
};

// Escape and the close box are Cancel: with a default text it is the
// result, without one nothing happens.
class InputDialogWindow : public QDialog {
  public:
    InputDialogWindow(QWidget* parent, const std::string& defaultText, std::string& result)
        : QDialog(parent), defaultText_(defaultText), result_(result) {}
    void reject() override {
        if (defaultText_.empty()) return;
        result_ = defaultText_;
        accept();
    }

  private:
    const std::string& defaultText_;
    std::string& result_;
};

// In front of the text field: Tab, Return and Escape go to the engine as key
// presses instead of into the field.
class FieldKeys : public QObject {
  public:
    FieldKeys(QObject* parent, std::deque<InputEvent>& queue) : QObject(parent), queue_(queue) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
        const int key = static_cast<QKeyEvent*>(event)->key();
        const char* name = key == Qt::Key_Tab      ? "Tab"
                           : key == Qt::Key_Return ? "Return"
                           : key == Qt::Key_Enter  ? "Enter"
                           : key == Qt::Key_Escape ? "Escape"
                                                   : nullptr;
        if (!name) return QObject::eventFilter(watched, event);
        InputEvent press;
        press.kind = InputEvent::Kind::Key;
        press.key = name;
        queue_.push_back(press);
        return true;
    }

  private:
    std::deque<InputEvent>& queue_;
};

// The game picture, scaled into the widget: the one place that maps the
// game's pixels to the screen and back (drawing, the pointer, the text
// field). Mouse positions are given in picture pixels.
class GameWidget : public QWidget {
  public:
    explicit GameWidget(std::deque<InputEvent>& queue) : queue_(queue) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setMinimumSize(1, 1);
    }
    QImage frame;
    QSize picture{640, 480};  // the game's size, before the first frame
    int scale = 1;            // the window size asked for, in times the game's size
    // Sharp: the nearest pixel at whole factors only (the rest black);
    // otherwise smooth filtering to fill the area.
    bool sharp = false;
    // In full screen the menu bar lies over the top of the picture: the
    // picture keeps its place under it.
    int overlayTop = 0;
    std::function<void()> resized;
    // The keys and the left button held as the widget last saw them (KeyHeld),
    // and the keys pressed since KeyHeld last looked at them: a tap shorter
    // than the time between two looks still counts once.
    std::set<int> held;
    std::set<int> pressed;
    bool leftHeld = false;

    QSize sizeHint() const override { return picture * scale; }
    // Where a picture position lies in the widget (the text field's edges).
    QPoint ToWidget(int x, int y) const {
        const QRectF t = Target();
        const QSize size = PictureSize();
        return QPoint(static_cast<int>(std::floor(t.x() + x * t.width() / size.width())),
                      static_cast<int>(std::floor(t.y() + y * t.height() / size.height())));
    }
    // The middle of a picture pixel in the widget: where the pointer is put,
    // so that reading it back gives that pixel again (its corner may round
    // to the pixel before at a scale that is not whole).
    QPoint CentreOf(int x, int y) const {
        const QRectF t = Target();
        const QSize size = PictureSize();
        return QPoint(static_cast<int>(std::floor(t.x() + (x + 0.5) * t.width() / size.width())),
                      static_cast<int>(std::floor(t.y() + (y + 0.5) * t.height() / size.height())));
    }
    // Where the picture is drawn, in widget coordinates (logical pixels).
    QRectF Target() const {
        const QSize size = PictureSize();
        const QRectF area(0, -overlayTop, width(), height() + overlayTop);
        QSizeF shown = QSizeF(size).scaled(area.size(), Qt::KeepAspectRatio);
        if (sharp) {
            // Whole factors of device pixels: every game pixel the same square.
            const qreal ratio = devicePixelRatioF();
            const int factor = static_cast<int>(std::floor(std::min(
                area.width() * ratio / size.width(), area.height() * ratio / size.height())));
            if (factor >= 1) shown = QSizeF(size) * factor / ratio;
        }
        return QRectF(area.x() + (area.width() - shown.width()) / 2,
                      area.y() + (area.height() - shown.height()) / 2, shown.width(),
                      shown.height());
    }

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), Qt::black);
        if (frame.isNull()) return;
        p.setRenderHint(QPainter::SmoothPixmapTransform, !sharp);
        p.drawImage(Target(), frame);
    }
    void resizeEvent(QResizeEvent* ev) override {
        QWidget::resizeEvent(ev);
        if (resized) resized();
    }
    void mouseMoveEvent(QMouseEvent* ev) override { Push(InputEvent::Kind::Move, ev->position()); }
    void mousePressEvent(QMouseEvent* ev) override {
        if (ev->button() == Qt::LeftButton) leftHeld = true;
        if (ev->button() == Qt::LeftButton) Push(InputEvent::Kind::LeftDown, ev->position());
        if (ev->button() == Qt::RightButton) Push(InputEvent::Kind::RightDown, ev->position());
    }
    void mouseReleaseEvent(QMouseEvent* ev) override {
        if (ev->button() == Qt::LeftButton) leftHeld = false;
        if (ev->button() == Qt::LeftButton) Push(InputEvent::Kind::LeftUp, ev->position());
        if (ev->button() == Qt::RightButton) Push(InputEvent::Kind::RightUp, ev->position());
    }
    void wheelEvent(QWheelEvent* ev) override {
        InputEvent e;
        e.kind = InputEvent::Kind::Wheel;
        e.value = ev->angleDelta().y() / 120;
        if (e.value != 0) queue_.push_back(e);
    }
    void focusOutEvent(QFocusEvent* ev) override {
        held.clear();
        pressed.clear();
        leftHeld = false;
        QWidget::focusOutEvent(ev);
    }
    void keyPressEvent(QKeyEvent* ev) override {
        if (!ev->isAutoRepeat()) {
            held.insert(ev->key());
            pressed.insert(ev->key());
        }
        if (ev->isAutoRepeat() && ev->text().isEmpty()) return;
        // The accelerator: Alt+Enter sends menu command 40029.
        if ((ev->key() == Qt::Key_Return || ev->key() == Qt::Key_Enter) &&
            (ev->modifiers() & Qt::AltModifier)) {
            InputEvent e;
            e.kind = InputEvent::Kind::Command;
            e.value = 40029;
            queue_.push_back(e);
            return;
        }
        queue_.push_back(KeyEvent(InputEvent::Kind::Key, ev));
        if (!ev->text().isEmpty()) {
            InputEvent c;
            c.kind = InputEvent::Kind::Char;
            c.value = static_cast<int>(ev->text()[0].unicode());
            queue_.push_back(c);
        }
    }
    void keyReleaseEvent(QKeyEvent* ev) override {
        if (ev->isAutoRepeat()) return;
        held.erase(ev->key());
        queue_.push_back(KeyEvent(InputEvent::Kind::KeyUp, ev));
    }

  public:
    // The Qt key an engine key name stands for; 0 for none.
    static int QtKey(std::string_view name) {
        for (const auto& [key, known] : kNames) {
            if (name == known) return key;
        }
        const QKeySequence sequence = QKeySequence::fromString(FromUtf8(name));
        return sequence.isEmpty() ? 0 : sequence[0].key();
    }

  private:
    // The engine's key names where Qt's own differ ("Esc", "PgUp", ...);
    // letters, digits, arrows and F1 to F12 keep Qt's names.
    static constexpr std::pair<int, const char*> kNames[] = {
        {Qt::Key_Alt, "Alt"},       {Qt::Key_Control, "Ctrl"},
        {Qt::Key_Shift, "Shift"},   {Qt::Key_Return, "Return"},
        {Qt::Key_Enter, "Enter"},   {Qt::Key_Escape, "Escape"},
        {Qt::Key_PageUp, "PageUp"}, {Qt::Key_PageDown, "PageDown"},
        {Qt::Key_Insert, "Insert"}, {Qt::Key_Delete, "Delete"},
        {Qt::Key_Space, "Space"},   {Qt::Key_Backspace, "Backspace"}};
    static InputEvent KeyEvent(InputEvent::Kind kind, QKeyEvent* ev) {
        InputEvent e;
        e.kind = kind;
        e.key = QKeySequence(ev->key()).toString().toStdString();
        for (const auto& [key, name] : kNames) {
            if (ev->key() == key) e.key = name;
        }
        return e;
    }
    std::deque<InputEvent>& queue_;

  public:
    // The game's picture size: the last frame's, else the size asked for.
    QSize PictureSize() const {
        return frame.isNull() || frame.width() == 0 || frame.height() == 0 ? picture : frame.size();
    }
    // The picture pixel under a widget position.
    QPoint PicturePoint(QPointF at) const {
        const QRectF t = Target();
        const QSize size = PictureSize();
        if (t.width() <= 0 || t.height() <= 0) return at.toPoint();
        return QPoint(static_cast<int>(std::floor((at.x() - t.x()) * size.width() / t.width())),
                      static_cast<int>(std::floor((at.y() - t.y()) * size.height() / t.height())));
    }
    // Queues a pointer event at a widget position, in picture pixels.
    void Push(InputEvent::Kind kind, QPointF at) {
        InputEvent e;
        e.kind = kind;
        const QPoint p = PicturePoint(at);
        e.x = p.x();
        e.y = p.y();
        queue_.push_back(e);
    }
};

class MainWindow : public QMainWindow {
  public:
    explicit MainWindow(std::deque<InputEvent>& queue) : queue_(queue) {}

  protected:
    void closeEvent(QCloseEvent* ev) override {
        // The engine decides whether to close (it asks the player first).
        ev->ignore();
        InputEvent e;
        e.kind = InputEvent::Kind::Close;
        queue_.push_back(e);
    }

  private:
    std::deque<InputEvent>& queue_;
};

class DesktopPlatform : public Platform {
  public:
    DesktopPlatform(int& argc, char** argv) : app_(argc, argv) {
        QApplication::setApplicationName("Tolvarine");
        clock_.start();
        // This game's group of the settings file: the game folder (the
        // current directory) names it.
        const QByteArray folder = QDir::currentPath().toUtf8();
        group_ = "game-" +
                 QString::fromLatin1(
                     QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16));
    }
    ~DesktopPlatform() override {
        SaveWindowSettings();
        delete debugger_;
        delete window_;
    }

    int ScreenDepth() override {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->depth() : 24;
    }
    void CreateMainWindow(int width, int height) override {
        window_ = new MainWindow(queue_);
        widget_ = new GameWidget(queue_);
        window_->setCentralWidget(widget_);
        window_->setWindowTitle(QString());
        window_->menuBar()->hide();
        const QSettings settings("Tolvarine", "Tolvarine");
        widget_->scale = std::clamp(settings.value(Key("scale"), 1).toInt(), 1, 3);
        widget_->sharp = settings.value(Key("sharp"), false).toBool();
        widget_->resized = [this] {
            PlaceTextField();
            ScaleCursor();
        };
        widget_->picture = QSize(width, height);
        SizeToPicture();
    }
    void ResizeMainWindow(int width, int height) override {
        if (!window_) return;
        widget_->picture = QSize(width, height);
        SizeToPicture();
    }
    // The first show: where the window was last time (when that place is on
    // one of today's screens), else the centre of the screen.
    void ShowMainWindow() override {
        if (!shownOnce_) {
            shownOnce_ = true;
            const QByteArray saved =
                QSettings("Tolvarine", "Tolvarine").value(Key("geometry")).toByteArray();
            if (saved.isEmpty() || !window_->restoreGeometry(saved) || !OnAScreen()) {
                SizeToPicture();
                if (QScreen* screen = QGuiApplication::primaryScreen()) {
                    const QRect desk = screen->availableGeometry();
                    window_->move(desk.center() -
                                  QPoint(window_->width() / 2, window_->height() / 2));
                }
            }
        }
        window_->show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    bool HasDebuggerWindow() override { return true; }
    void ShowDebugger(const DebuggerView& view) override {
        if (!debugger_) debugger_ = new DebuggerWindow(queue_);
        const QRect frame = window_ && window_->isVisible() ? window_->frameGeometry() : QRect();
        debugger_->Show(view, frame);
    }
    void CloseDebugger() override {
        if (debugger_) debugger_->hide();
    }
    std::vector<std::string> TakeDebuggerEdits() override {
        return debugger_ ? debugger_->TakeEdits() : std::vector<std::string>{};
    }
    void SetWindowTitle(std::string_view utf8) override {
        if (window_) window_->setWindowTitle(FromUtf8(utf8));
    }
    void Present(const Surface& frame) override {
        if (!widget_ || frame.bitsPerPixel != 24) return;
        QImage image(frame.width, frame.height, QImage::Format_RGB888);
        for (int y = 0; y < frame.height; ++y) {
            const uint8_t* src = frame.Row(y);
            uchar* dst = image.scanLine(y);
            for (int x = 0; x < frame.width; ++x) {
                dst[x * 3 + 0] = src[x * 3 + 2];
                dst[x * 3 + 1] = src[x * 3 + 1];
                dst[x * 3 + 2] = src[x * 3 + 0];
            }
        }
        widget_->frame = std::move(image);
        widget_->repaint();
    }
    void PresentRect(const Surface& frame, int left, int top, int right, int bottom) override {
        if (!widget_ || frame.bitsPerPixel != 24) return;
        QImage& image = widget_->frame;
        if (image.width() != frame.width || image.height() != frame.height) {
            Present(frame);
            return;
        }
        for (int y = std::max(0, top); y <= std::min(bottom, frame.height - 1); ++y) {
            const uint8_t* src = frame.Row(y);
            uchar* dst = image.scanLine(y);
            for (int x = std::max(0, left); x <= std::min(right, frame.width - 1); ++x) {
                dst[x * 3 + 0] = src[x * 3 + 2];
                dst[x * 3 + 1] = src[x * 3 + 1];
                dst[x * 3 + 2] = src[x * 3 + 0];
            }
        }
        widget_->repaint();
    }
    void SetClipboard(std::string_view utf8) override {
        QGuiApplication::clipboard()->setText(FromUtf8(utf8));
    }
    bool Speak(std::string_view utf8) override { return speech_.Say(utf8); }
    void OpenWithDesktop(std::string_view utf8) override {
        QDesktopServices::openUrl(
            QUrl::fromUserInput(FromUtf8(utf8), QDir::currentPath(), QUrl::AssumeLocalFile));
    }
    // A new menu (or its ticks) never moves the window: only when the bar
    // comes or goes does the window grow or shrink by it, so that the
    // picture keeps its size; in full screen the bar lies over the picture.
    void SetMenuBar(const MenuDescription& menu) override {
        if (!window_) return;
        QMenuBar* bar = window_->menuBar();
        const bool wasShown = !bar->isHidden();
        const bool aidsChanged = menu.aids != shownAids_ || menu.aidsVersion != shownAidsVersion_;
        if (aidsChanged) SetAidKeys(menu.aids);
        if (!menu.entries) {
            bar->hide();
        } else {
            if (menu.entries != shownMenu_ || menu.version != shownVersion_ || aidsChanged) {
                bar->clear();
                for (const MenuItem& item : *menu.entries)
                    AddItem(bar, nullptr, item);
                if (menu.aids) {
                    for (const MenuItem& item : *menu.aids)
                        AddItem(bar, nullptr, item);
                }
                shownMenu_ = menu.entries;
                shownVersion_ = menu.version;
            }
            bar->show();
        }
        shownAids_ = menu.aids;
        shownAidsVersion_ = menu.aidsVersion;
        if (bar->isHidden() != !wasShown) {
            if (fullScreen_) {
                widget_->overlayTop = bar->isHidden() ? 0 : bar->sizeHint().height();
                widget_->update();
            } else if (!window_->isMaximized()) {
                const int change = bar->sizeHint().height();
                window_->resize(window_->width(),
                                window_->height() + (bar->isHidden() ? -change : change));
            }
        }
    }
    bool SetFullScreen(bool on) override {
        if (!window_) return false;
        if (on == fullScreen_) return true;
        fullScreen_ = on;
        if (on) {
            // Where the window stands, to come back to it.
            normalGeometry_ = window_->saveGeometry();
            window_->showFullScreen();
            const QMenuBar* bar = window_->menuBar();
            widget_->overlayTop = bar->isHidden() ? 0 : bar->sizeHint().height();
        } else {
            widget_->overlayTop = 0;
            window_->showNormal();
            if (!normalGeometry_.isEmpty()) window_->restoreGeometry(normalGeometry_);
        }
        widget_->update();
        return true;
    }
    void Minimize() override {
        if (window_) window_->showMinimized();
    }
    bool KeyHeld(std::string_view name) override {
        if (!window_ || !window_->isActiveWindow()) {
            if (widget_) widget_->pressed.clear();  // what was pressed elsewhere does not count
            return false;
        }
        if (padHeld_.count(name)) return true;  // a controller's button
        const Qt::KeyboardModifiers mods = QGuiApplication::queryKeyboardModifiers();
        if (name == "Ctrl") return mods & Qt::ControlModifier;
        if (name == "Alt") return mods & Qt::AltModifier;
        if (name == "Shift") return mods & Qt::ShiftModifier;
        if (name == kLeftButton) {
            return widget_->leftHeld || (QGuiApplication::mouseButtons() & Qt::LeftButton);
        }
        // Held now, or pressed since the last look (then seen once).
        auto down = [this](int key) {
            const bool pressed = widget_->pressed.erase(key) > 0;
            return widget_->held.count(key) > 0 || pressed;
        };
        if (name == "Return" || name == "Enter") {
            const bool returnKey = down(Qt::Key_Return);
            return down(Qt::Key_Enter) || returnKey;
        }
        const int key = GameWidget::QtKey(name);
        return key != 0 && down(key);
    }
    bool SetPointerFile(const std::filesystem::path* file) override {
        if (!widget_) return false;
        if (!file) {
            cursorPicture_ = QPixmap();
            widget_->unsetCursor();
            return true;
        }
        // Qt reads Windows cursor files through its ICO reader.
        QPixmap picture(QString::fromStdString(file->string()), "CUR");
        if (picture.isNull()) picture.load(QString::fromStdString(file->string()));
        if (picture.isNull()) return false;
        cursorPicture_ = picture;
        ScaleCursor();
        return true;
    }
    // The game's cursor picture at the scale the picture is drawn at.
    void ScaleCursor() {
        if (!widget_ || cursorPicture_.isNull()) return;
        const double scale = widget_->Target().width() / widget_->PictureSize().width();
        const QSize size(
            std::max(1, static_cast<int>(std::lround(cursorPicture_.width() * scale))),
            std::max(1, static_cast<int>(std::lround(cursorPicture_.height() * scale))));
        widget_->setCursor(
            QCursor(size == cursorPicture_.size()
                        ? cursorPicture_
                        : cursorPicture_.scaled(
                              size, Qt::IgnoreAspectRatio,
                              widget_->sharp ? Qt::FastTransformation : Qt::SmoothTransformation),
                    0, 0));
    }
    void MovePointer(int x, int y) override {
        if (widget_ && window_ && window_->isActiveWindow()) {
            QCursor::setPos(widget_->mapToGlobal(widget_->CentreOf(x, y)));
            // The move reaches the game at once, whatever the window system
            // makes of the jump.
            InputEvent move;
            move.x = x;
            move.y = y;
            queue_.push_back(move);
        }
    }
    std::optional<int> ChooseFromList(std::string_view title, const std::vector<std::string>& items,
                                      int selected) override {
        QDialog dialog(window_);
        dialog.setWindowTitle(FromUtf8(title));
        auto* list = new QComboBox(&dialog);
        for (const std::string& item : items)
            list->addItem(FromUtf8(item));
        list->setCurrentIndex(selected);
        auto* buttons = new QDialogButtonBox(&dialog);
        buttons->addButton("OK", QDialogButtonBox::AcceptRole);
        buttons->addButton("キャンセル", QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(list);
        layout->addWidget(buttons);
        if (ExecModal(dialog) != QDialog::Accepted) return std::nullopt;
        return list->currentIndex();
    }
    void VolumeDialog(std::array<int, 3> positions, bool musicBar,
                      const std::function<void(const std::array<int, 3>&)>& apply) override {
        QDialog dialog(window_);
        dialog.setWindowTitle("ボリュームの設定");
        auto* row = new QHBoxLayout(&dialog);
        QSlider* bars[3];
        const char* labels[3] = {"ボイス", "効果音", "ＢＧＭ"};
        for (int i = 0; i < 3; ++i) {
            auto* column = new QVBoxLayout;
            bars[i] = new QSlider(Qt::Vertical, &dialog);
            bars[i]->setRange(0, 100);
            bars[i]->setInvertedAppearance(true);  // the top is full volume (attenuation 0)
            bars[i]->setValue(positions[i]);
            column->addWidget(new QLabel(labels[i], &dialog));
            column->addWidget(bars[i]);
            row->addLayout(column);
            if (i == 2 && !musicBar) bars[i]->setEnabled(false);
            QObject::connect(bars[i], &QSlider::valueChanged, [&](int) {
                apply({bars[0]->value(), bars[1]->value(), bars[2]->value()});
            });
        }
        if (!musicBar) dialog.setFixedWidth(140);
        ExecModal(dialog);
        apply({bars[0]->value(), bars[1]->value(), bars[2]->value()});
    }
    void SliderDialog(std::string_view title, std::string_view label, int minimum, int maximum,
                      int value, const std::function<void(int)>& apply) override {
        QDialog dialog(window_);
        dialog.setWindowTitle(FromUtf8(title));
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(new QLabel(FromUtf8(label), &dialog));
        auto* bar = new QSlider(Qt::Horizontal, &dialog);
        bar->setRange(minimum, maximum);
        bar->setValue(value);
        auto* ends = new QHBoxLayout;
        ends->addWidget(new QLabel("速い", &dialog));
        ends->addStretch();
        ends->addWidget(new QLabel("遅い", &dialog));
        layout->addWidget(bar);
        layout->addLayout(ends);
        QObject::connect(bar, &QSlider::valueChanged, [&](int v) { apply(v); });
        ExecModal(dialog);
        apply(bar->value());
    }
    // The dialog of the resource IDD_DIALOG: 227 x 53 dialog units in
    // "ＭＳ Ｐゴシック" 9 pt, the prompt, the edit box and the default button
    // "決定"; given layout values are points.
    std::string InputDialog(const InputDialogRequest& request) override {
        std::string result;
        InputDialogWindow dialog(window_, request.defaultText, result);
        dialog.setWindowTitle(FromUtf8(request.caption));
        QFont font(FromUtf8("ＭＳ Ｐゴシック"));
        font.setPointSize(9);
        dialog.setFont(font);
        const QFontMetrics metrics(font);
        const int unitX = std::max(1, metrics.averageCharWidth()), unitY = metrics.height();
        auto x = [&](int units) { return units * unitX / 4; };
        auto y = [&](int units) { return units * unitY / 8; };
        auto* prompt = new QLabel(FromUtf8(SjisToUtf8(request.prompt)), &dialog);
        auto* edit = new QLineEdit(FromUtf8(SjisToUtf8(request.defaultText)), &dialog);
        auto* button = new QPushButton("決定", &dialog);
        edit->setValidator(new SjisValidator(edit));
        button->setDefault(true);
        QRect dialogRect(0, 0, x(227), y(53)), editRect(x(7), y(26), x(153), y(17));
        QRect buttonRect(x(180), y(25), x(40), y(20));
        if (request.layout) {
            const auto& [w, h, ew, eh] = *request.layout;
            const QScreen* screen = window_->screen();
            const double dpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
            const double dpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
            // Held to 1 ... the screen's size.
            const QSize most = screen ? screen->size() : QSize(4096, 4096);
            auto px = [](int points, double dpi, int limit) {
                return static_cast<int>(std::clamp(points * dpi / 72, 1.0, double(limit)));
            };
            dialogRect.setSize(QSize(px(w, dpiX, most.width()), px(h, dpiY, most.height())));
            editRect.setSize(QSize(px(ew, dpiX, most.width()), px(eh, dpiY, most.height())));
            buttonRect = QRect(dialogRect.width() - buttonRect.width() - px(20, dpiX, most.width()),
                               editRect.top(), buttonRect.width(), editRect.height());
        }
        dialog.setFixedSize(dialogRect.size());
        prompt->setGeometry(x(7), y(7), x(213), y(13));
        edit->setGeometry(editRect);
        button->setGeometry(buttonRect);
        edit->setFocus();
        QObject::connect(button, &QPushButton::clicked, [&] {
            const std::string text = CutSjis(Utf8ToSjis(edit->text().toStdString()), 255);
            const InputRefusal refusal = request.check ? request.check(text) : InputRefusal{};
            if (refusal.Refused()) {
                QMessageBox::critical(&dialog, FromUtf8(refusal.caption),
                                      FromUtf8(refusal.message));
                edit->setFocus();
                return;
            }
            result = text;
            dialog.accept();
        });
        ExecModal(dialog);
        return result;
    }
    // The field: a frameless edit box over the picture at the rectangle
    // (scaled with the picture in full screen), "ＭＳ ゴシック" at the given
    // height, the width through the font's stretch, weight 400.
    void OpenTextField(const TextFieldRequest& request) override {
        CloseTextField();
        field_ = new QLineEdit(widget_);
        field_->setFrame(false);
        field_->setValidator(new SjisValidator(field_));
        field_->setText(FromUtf8(SjisToUtf8(request.text)));
        field_->installEventFilter(new FieldKeys(field_, queue_));
        fieldPlace_ = request;
        PlaceTextField();
        field_->show();
        field_->setFocus();
    }
    // The field over its rectangle of the picture, wherever the picture is
    // drawn now.
    void PlaceTextField() {
        if (!field_ || !fieldPlace_) return;
        const TextFieldRequest& request = *fieldPlace_;
        const QPoint topLeft = widget_->ToWidget(request.left, request.top);
        const QPoint end = widget_->ToWidget(request.right + 1, request.bottom + 1);
        field_->setGeometry(QRect(topLeft, end - QPoint(1, 1)));
        const double scale = request.bottom >= request.top ? double(end.y() - topLeft.y()) /
                                                                 (request.bottom - request.top + 1)
                                                           : 1.0;
        QFont font(FromUtf8("ＭＳ ゴシック"));
        font.setPixelSize(std::max(1, static_cast<int>(request.fontHeight * scale)));
        font.setWeight(QFont::Normal);
        if (request.fontWidth > 0 && request.fontHeight > 0)
            font.setStretch(std::clamp(request.fontWidth * 200 / request.fontHeight, 1, 4000));
        field_->setFont(font);
    }
    std::string TextFieldText() override {
        return field_ ? CutSjis(Utf8ToSjis(field_->text().toStdString()), 255) : std::string();
    }
    void SetTextFieldText(std::string_view sjis) override {
        if (field_) field_->setText(FromUtf8(SjisToUtf8(sjis)));
    }
    void FocusTextField() override {
        if (field_) field_->setFocus();
    }
    void CloseTextField() override {
        if (!field_) return;
        field_->hide();
        field_->deleteLater();
        field_ = nullptr;
        fieldPlace_.reset();
        widget_->setFocus();
    }
    bool OpenAudio(AudioPull pull) override { return audio_.Open(std::move(pull)); }
    void CloseAudio() override { audio_.Close(); }
    void StartSoundThread(std::function<uint32_t(uint32_t)> pass) override {
        // The clock only reads the monotonic time: safe from the thread.
        soundThread_.Start([this, pass = std::move(pass)] { return pass(Now()); });
    }
    void StopSoundThread() override { soundThread_.Stop(); }
    uint32_t Now() override { return static_cast<uint32_t>(clock_.elapsed()); }
    void Sleep(uint32_t ms) override { QThread::msleep(ms); }
    std::tm LocalTime() override {
        const std::time_t t = std::time(nullptr);
        std::tm out{};
        localtime_r(&t, &out);
        return out;
    }
    std::vector<std::string> FontFaces() override {
        if (!faces_) faces_ = fonts_.JapaneseFaces();
        return *faces_;
    }
    std::string FontFile(std::string_view sjisFace) override {
        auto it = files_.find(std::string(sjisFace));
        if (it == files_.end()) it = files_.emplace(sjisFace, fonts_.FileForFace(sjisFace)).first;
        return it->second;
    }
    std::vector<std::string> CdDrives() override {
        std::vector<std::string> drives;
        std::error_code ec;
        for (const char* dev : {"/dev/cdrom", "/dev/sr0", "/dev/sr1", "/dev/sr2", "/dev/sr3"}) {
            if (std::filesystem::exists(dev, ec)) drives.emplace_back(dev);
        }
        return drives;
    }
    bool DropQueuedEvents(std::initializer_list<InputEvent::Kind> kinds) override {
        return std::erase_if(queue_, [&](const InputEvent& e) {
                   return std::find(kinds.begin(), kinds.end(), e.kind) != kinds.end();
               }) > 0;
    }
    void PostPointerMove() override {
        if (!widget_) return;
        // A move still at the end of the queue is brought up to date rather
        // than joined by another, so that a loop posting one per step does
        // not bury the player's input.
        if (!queue_.empty() && queue_.back().kind == InputEvent::Kind::Move) queue_.pop_back();
        widget_->Push(InputEvent::Kind::Move, widget_->mapFromGlobal(QCursor::pos()));
    }
    bool TakeQueuedLeftRelease() override {
        const auto it = std::find_if(queue_.begin(), queue_.end(), [](const InputEvent& e) {
            return e.kind == InputEvent::Kind::LeftUp;
        });
        if (it == queue_.end()) return false;
        queue_.erase(it);
        return true;
    }
    // Nothing due for a while: the thread blocks in the toolkit's event loop
    // until an event queues input or the time is up, instead of waking every
    // few milliseconds to find nothing.
    void Rest(uint32_t turnMs, uint32_t idleMs) override {
        if (idleMs <= turnMs || !queue_.empty()) {
            if (turnMs) QThread::msleep(turnMs);
            return;
        }
        const uint32_t deadline = Now() + idleMs;
        // Armed again for what is left before each block, so that a wake
        // that came a little early never leaves the loop blocking for good.
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        while (queue_.empty()) {
            const int32_t left = static_cast<int32_t>(deadline - Now());
            if (left <= 0) break;
            wake.start(left);
            QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
    }
    std::optional<InputEvent> Pump(WaitAccepts) override {
        ReadPads();
        if (queue_.empty()) QApplication::processEvents();
        if (queue_.empty()) return std::nullopt;
        InputEvent ev = queue_.front();
        queue_.pop_front();
        return ev;
    }
    BoxAnswer MessageBox(std::string_view title, std::string_view text, BoxButtons buttons,
                         BoxIcon icon) override {
        QMessageBox box(window_);
        box.setWindowTitle(FromUtf8(title));
        box.setText(FromUtf8(text));
        switch (icon) {
            case BoxIcon::Stop:
                box.setIcon(QMessageBox::Critical);
                break;
            case BoxIcon::Question:
                box.setIcon(QMessageBox::Question);
                break;
            case BoxIcon::Information:
                box.setIcon(QMessageBox::Information);
                break;
            case BoxIcon::None:
                break;
        }
        switch (buttons) {
            case BoxButtons::Ok:
                box.setStandardButtons(QMessageBox::Ok);
                break;
            case BoxButtons::OkCancel:
                box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
                break;
            case BoxButtons::YesNo:
                box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
                break;
        }
        // The buttons as the Japanese system these games were written for
        // names them, whatever the process's locale.
        const std::pair<QMessageBox::StandardButton, const char*> captions[] = {
            {QMessageBox::Ok, "OK"},
            {QMessageBox::Cancel, "キャンセル"},
            {QMessageBox::Yes, "はい"},
            {QMessageBox::No, "いいえ"}};
        for (const auto& [which, caption] : captions)
            if (QAbstractButton* button = box.button(which)) button->setText(caption);
        switch (ExecModal(box)) {
            case QMessageBox::Cancel:
                return BoxAnswer::Cancel;
            case QMessageBox::Yes:
                return BoxAnswer::Yes;
            case QMessageBox::No:
                return BoxAnswer::No;
            default:
                return BoxAnswer::Ok;
        }
    }

  private:
    // The controllers' buttons as the mouse and keys, and the left stick
    // moving the pointer, while the window has the focus (as keys reach
    // only the window that has it).
    void ReadPads() {
        const std::vector<SdlGamePads::Change> changes = pads_.Poll();
        const uint32_t now = Now();
        // A long stretch without a pump (a busy script) moves no farther
        // than a short one.
        const uint32_t ms = std::min<uint32_t>(now - lastPadRead_, 50);
        lastPadRead_ = now;
        if (!widget_ || !window_->isActiveWindow()) {
            padHeld_.clear();
            return;
        }
        // The stick goes on from the picture pixel it last put the pointer
        // at, unless the mouse has moved it since: a widget position read
        // back at a scale that is not whole may round to the pixel before.
        const QPoint cursor = QCursor::pos();
        QPoint at = padPoint_ && cursor == padCursor_
                        ? *padPoint_
                        : widget_->PicturePoint(widget_->mapFromGlobal(QPointF(cursor)));
        const auto [tiltX, tiltY] = pads_.Stick();
        const auto [dx, dy] = stick_.Step(tiltX, tiltY, ms);
        if (dx != 0 || dy != 0) {
            const QSize size = widget_->PictureSize();
            at = QPoint(std::clamp(at.x() + dx, 0, size.width() - 1),
                        std::clamp(at.y() + dy, 0, size.height() - 1));
            MovePointer(at.x(), at.y());
            padPoint_ = at;
            padCursor_ = QCursor::pos();
        }
        for (const SdlGamePads::Change& change : changes) {
            const std::string key(PadHeldKey(change.button));
            if (!key.empty() && change.down) padHeld_.insert(key);
            if (!key.empty() && !change.down) padHeld_.erase(key);
            for (const InputEvent& ev : PadButtonEvents(change.button, change.down, at.x(), at.y()))
                queue_.push_back(ev);
        }
    }
    // Runs a modal dialog with the game's timer ticking behind it: a dialog
    // of the game, with no minimise or maximise box, laid out before it is
    // shown. When the run must end (a stop signal) the dialog closes and the
    // run ends through its usual path.
    int ExecModal(QDialog& dialog) {
        dialog.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowCloseButtonHint);
        dialog.ensurePolished();
        dialog.adjustSize();
        bool stopping = false;
        QTimer tick;
        tick.setInterval(30);
        QObject::connect(&tick, &QTimer::timeout, [this, &dialog, &stopping] {
            if (!stopping && RunModalTick()) {
                stopping = true;
                dialog.done(QDialog::Rejected);
            }
        });
        tick.start();
        const int result = dialog.exec();
        if (stopping) throw RunEnd{ExitKind::Stopped};
        return result;
    }
    // A window action for each aid with a key (the text after the tab in
    // its caption), queuing the aid's command as its menu item does.
    void SetAidKeys(const std::vector<MenuItem>* aids) {
        for (QAction* action : aidKeys_) {
            window_->removeAction(action);
            delete action;
        }
        aidKeys_.clear();
        if (!aids) return;
        for (const MenuItem& popup : *aids) {
            for (const MenuItem& item : popup.popup) {
                const std::string caption = SjisToUtf8(item.caption);
                const size_t tab = caption.find('\t');
                if (tab == std::string::npos) continue;
                auto* action = new QAction(window_);
                action->setShortcut(QKeySequence(FromUtf8(caption.substr(tab + 1))));
                action->setShortcutContext(Qt::WindowShortcut);
                QueueOnTrigger(action, item.id);
                window_->addAction(action);
                aidKeys_.push_back(action);
            }
        }
    }
    void AddItem(QMenuBar* bar, QMenu* into, const MenuItem& item) {
        const QString caption = FromUtf8(SjisToUtf8(item.caption));
        if (item.isPopup) {
            QMenu* menu = into ? into->addMenu(caption) : bar->addMenu(caption);
            bool screenMenu = false;
            for (const MenuItem& inner : item.popup) {
                AddItem(bar, menu, inner);
                screenMenu = screenMenu || (!inner.isPopup && inner.id == kFullScreenCommand);
            }
            if (screenMenu) AddWindowItems(menu);
            return;
        }
        QAction* action = into ? into->addAction(caption) : bar->addAction(caption);
        action->setCheckable(item.checked);
        action->setChecked(item.checked);
        QueueOnTrigger(action, item.id);
    }
    // The action, when chosen, queues command `id` for the engine.
    void QueueOnTrigger(QAction* action, int id) {
        QObject::connect(action, &QAction::triggered, [this, id] {
            InputEvent e;
            e.kind = InputEvent::Kind::Command;
            e.value = id;
            queue_.push_back(e);
        });
    }
    // A key of this game's group in the player's settings file.
    QString Key(const char* name) const { return group_ + "/" + name; }
    void SaveWindowSettings() {
        if (!window_ || !shownOnce_) return;
        QSettings settings("Tolvarine", "Tolvarine");
        settings.setValue(Key("geometry"), fullScreen_ ? normalGeometry_ : window_->saveGeometry());
        settings.setValue(Key("scale"), widget_->scale);
        settings.setValue(Key("sharp"), widget_->sharp);
    }
    // Whether the window's middle lies on one of the screens there are now.
    bool OnAScreen() const {
        const QPoint middle = window_->geometry().center();
        for (const QScreen* screen : QGuiApplication::screens())
            if (screen->availableGeometry().contains(middle)) return true;
        return false;
    }
    // The picture area at the chosen size (the window keeps its place);
    // nothing in full screen or maximised, where the picture fills the area.
    void SizeToPicture() {
        if (fullScreen_ || window_->isMaximized() || window_->isFullScreen()) return;
        const QMenuBar* bar = window_->menuBar();
        const QSize area = widget_->sizeHint();
        window_->resize(area.width(),
                        area.height() + (bar->isHidden() ? 0 : bar->sizeHint().height()));
    }
    // The sizes a window may have: 1, 2 or 3 times the game's, as many as fit
    // the screen (the first always).
    int LargestScale() const {
        const QScreen* screen = window_ ? window_->screen() : QGuiApplication::primaryScreen();
        if (!screen) return 1;
        const QSize room = screen->availableGeometry().size();
        constexpr int kFrameAndBar = 60;  // the window's title, frame and menu bar, about
        int most = 1;
        for (int k = 2; k <= 3; ++k) {
            if (widget_->picture.width() * k <= room.width() &&
                widget_->picture.height() * k + kFrameAndBar <= room.height())
                most = k;
        }
        return most;
    }
    void SetScale(int k) {
        widget_->scale = k;
        if (window_->isMaximized()) window_->showNormal();
        SizeToPicture();
        SaveWindowSettings();
        RebuildMenu();
    }
    void SetSharp(bool sharp) {
        widget_->sharp = sharp;
        widget_->update();
        PlaceTextField();
        ScaleCursor();
        SaveWindowSettings();
        RebuildMenu();
    }
    // The bar built again with this window's entries as they are now: at
    // once when it is shown, else when it next shows.
    void RebuildMenu() {
        const int version = shownVersion_;
        shownVersion_ = std::numeric_limits<int>::min();  // no version the engine gives
        if (shownMenu_ && !window_->menuBar()->isHidden())
            SetMenuBar(MenuDescription{shownMenu_, version});
    }
    // The player's own entries of the screen menu: the window's size and the
    // way the picture is scaled. They belong to this window, not the game.
    void AddWindowItems(QMenu* screenMenu) {
        screenMenu->addSeparator();
        QMenu* size = screenMenu->addMenu("ウィンドウの大きさ");
        for (int k = 1; k <= LargestScale(); ++k) {
            QAction* action = size->addAction(
                QString::number(k) + "倍（" + QString::number(widget_->picture.width() * k) + "×" +
                QString::number(widget_->picture.height() * k) + "）");
            action->setCheckable(true);
            action->setChecked(widget_->scale == k);
            QObject::connect(action, &QAction::triggered, [this, k] { SetScale(k); });
        }
        QMenu* filter = screenMenu->addMenu("拡大の方法");
        const std::pair<const char*, bool> kinds[] = {{"なめらか", false},
                                                      {"くっきり（整数倍）", true}};
        for (const auto& [caption, sharp] : kinds) {
            QAction* action = filter->addAction(caption);
            action->setCheckable(true);
            action->setChecked(widget_->sharp == sharp);
            QObject::connect(action, &QAction::triggered,
                             [this, sharp = sharp] { SetSharp(sharp); });
        }
    }

    QApplication app_;
    QElapsedTimer clock_;
    SdlGamePads pads_;
    SpeechService speech_;
    // The player's aids' keys, on the window itself so that they work with
    // the menu bar hidden; made again when the aids' menu changes.
    std::vector<QAction*> aidKeys_;
    const std::vector<MenuItem>* shownAids_ = nullptr;
    int shownAidsVersion_ = -1;
    StickPointer stick_;
    uint32_t lastPadRead_ = 0;
    std::set<std::string, std::less<>> padHeld_;  // keys the controllers' buttons hold (KeyHeld)
    std::optional<QPoint> padPoint_;  // the picture pixel the stick last put the pointer at
    QPoint padCursor_;                // and the cursor's place then
    // The sound thread stops before the output closes (members go in reverse).
    SdlAudio audio_;
    SoundThreadRunner soundThread_;
    std::deque<InputEvent> queue_;
    MainWindow* window_ = nullptr;
    GameWidget* widget_ = nullptr;
    QLineEdit* field_ = nullptr;  // textfield's edit box while it is open
    DebuggerWindow* debugger_ = nullptr;
    DesktopFonts fonts_{TOLVARINE_FONTS_CONF};
    std::optional<std::vector<std::string>> faces_;
    std::map<std::string, std::string> files_;  // face -> font file, asked once each
    const std::vector<MenuItem>* shownMenu_ = nullptr;
    int shownVersion_ = -1;
    bool fullScreen_ = false;
    bool shownOnce_ = false;
    QByteArray normalGeometry_;  // the window's place before full screen
    QString group_;              // this game's settings
    std::optional<TextFieldRequest> fieldPlace_;
    QPixmap cursorPicture_;  // the game's cursor as its file holds it
    // The menu command of the screen menu's full-screen item, which marks the
    // popup the window's own entries join.
    static constexpr int kFullScreenCommand = 40002;
};

}  // namespace

std::unique_ptr<Platform> CreateDesktopPlatform(int& argc, char** argv) {
    return std::make_unique<DesktopPlatform>(argc, argv);
}

}  // namespace tolv

// The entry point of the module "tolvarine-desktop.so" (see platform/Modules.h).
extern "C" __attribute__((visibility("default"))) tolv::Platform* TolvarineDesktopPlatform(
    int* argc, char** argv) {
    return tolv::CreateDesktopPlatform(*argc, argv).release();
}
