// The desktop backend on Qt Widgets: one window whose client area shows the
// display buffer 1:1, real message boxes, and input queued until a wait loop
// pumps it.
#include "platform/desktop/DesktopPlatform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QThread>
#include <QUrl>
#include <QWheelEvent>
#include <QWidget>
#include <deque>

#include "graphics/Surface.h"

namespace tolv {
namespace {

class GameWidget : public QWidget {
  public:
    explicit GameWidget(std::deque<InputEvent>& queue) : queue_(queue) {
        setMouseTracking(true);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    QImage frame;

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (frame.isNull()) {
            p.fillRect(rect(), Qt::black);
        } else {
            p.drawImage(0, 0, frame);
        }
    }
    void mouseMoveEvent(QMouseEvent* ev) override { Push(InputEvent::Kind::Move, ev->position()); }
    void mousePressEvent(QMouseEvent* ev) override {
        if (ev->button() == Qt::LeftButton) Push(InputEvent::Kind::LeftDown, ev->position());
        if (ev->button() == Qt::RightButton) Push(InputEvent::Kind::RightDown, ev->position());
    }
    void mouseReleaseEvent(QMouseEvent* ev) override {
        if (ev->button() == Qt::LeftButton) Push(InputEvent::Kind::LeftUp, ev->position());
        if (ev->button() == Qt::RightButton) Push(InputEvent::Kind::RightUp, ev->position());
    }
    void wheelEvent(QWheelEvent* ev) override {
        InputEvent e;
        e.kind = InputEvent::Kind::Wheel;
        e.value = ev->angleDelta().y() / 120;
        if (e.value != 0) queue_.push_back(e);
    }
    void keyPressEvent(QKeyEvent* ev) override {
        InputEvent e;
        e.kind = InputEvent::Kind::Key;
        e.key = QKeySequence(ev->key()).toString().toStdString();
        queue_.push_back(e);
        if (!ev->text().isEmpty() && ev->text()[0].isPrint()) {
            InputEvent c;
            c.kind = InputEvent::Kind::Char;
            c.value = static_cast<int>(ev->text()[0].unicode());
            queue_.push_back(c);
        }
    }
    void closeEvent(QCloseEvent* ev) override {
        // The engine decides whether to close (it may ask the player first).
        ev->ignore();
        InputEvent e;
        e.kind = InputEvent::Kind::Close;
        queue_.push_back(e);
    }

  private:
    void Push(InputEvent::Kind kind, QPointF at) {
        InputEvent e;
        e.kind = kind;
        e.x = static_cast<int>(at.x());
        e.y = static_cast<int>(at.y());
        queue_.push_back(e);
    }
    std::deque<InputEvent>& queue_;
};

class DesktopPlatform : public Platform {
  public:
    DesktopPlatform(int& argc, char** argv) : app_(argc, argv) {
        QApplication::setApplicationName("Tolvarine");
        clock_.start();
    }
    ~DesktopPlatform() override { delete widget_; }

    int ScreenDepth() override {
        QScreen* screen = QGuiApplication::primaryScreen();
        return screen ? screen->depth() : 24;
    }
    void CreateMainWindow(int width, int height) override {
        widget_ = new GameWidget(queue_);
        widget_->setWindowTitle(QString());
        Place(width, height);
    }
    void ResizeMainWindow(int width, int height) override {
        if (widget_) Place(width, height);
    }
    void ShowMainWindow() override {
        widget_->show();
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    void SetWindowTitle(std::string_view utf8) override {
        if (widget_) widget_->setWindowTitle(QString::fromUtf8(utf8.data(), utf8.size()));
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
    uint32_t Now() override { return static_cast<uint32_t>(clock_.elapsed()); }
    void Sleep(uint32_t ms) override { QThread::msleep(ms); }
    std::optional<InputEvent> Pump(bool) override {
        if (queue_.empty()) QApplication::processEvents();
        if (queue_.empty()) return std::nullopt;
        InputEvent ev = queue_.front();
        queue_.pop_front();
        return ev;
    }
    BoxAnswer MessageBox(std::string_view title, std::string_view text, BoxButtons buttons,
                         BoxIcon icon) override {
        QMessageBox box(widget_);
        box.setWindowTitle(QString::fromUtf8(title.data(), title.size()));
        box.setText(QString::fromUtf8(text.data(), text.size()));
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
        switch (box.exec()) {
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

    void OpenWithDesktop(std::string_view utf8) override {
        QDesktopServices::openUrl(QUrl::fromUserInput(QString::fromUtf8(utf8.data(), utf8.size()),
                                                      QDir::currentPath(), QUrl::AssumeLocalFile));
    }

  private:
    // A client area of exactly width x height, centred on the desktop.
    void Place(int width, int height) {
        widget_->setFixedSize(width, height);
        QScreen* screen = QGuiApplication::primaryScreen();
        if (!screen) return;
        const QRect desk = screen->geometry();
        widget_->move(desk.width() / 2 - width / 2, desk.height() / 2 - height / 2);
    }

    QApplication app_;
    QElapsedTimer clock_;
    std::deque<InputEvent> queue_;
    GameWidget* widget_ = nullptr;
};

}  // namespace

std::unique_ptr<Platform> CreateDesktopPlatform(int& argc, char** argv) {
    return std::make_unique<DesktopPlatform>(argc, argv);
}

}  // namespace tolv
