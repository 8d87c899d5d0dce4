#include "shared/platform/form.h"

#include "shared/platform/controls.h"

#include <QApplication>
#include <QBackingStore>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleHints>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace zpb {

namespace {
// The offscreen platform cannot raise windows and says so on every call.
void raiseWindow(QWidget* w)
{
    static const bool canRaise = QGuiApplication::platformName() != QLatin1String("offscreen");
    if (canRaise)
        w->raise();
}
QHash<QString, Form*>& registry()
{
    static QHash<QString, Form*> r;
    return r;
}
QList<QPointer<Form>>& modalStack()
{
    static QList<QPointer<Form>> s;
    return s;
}
QPointer<Form>& screenWindow()
{
    static QPointer<Form> s;
    return s;
}
bool g_modalBlocking = true;
int g_keepWindows = 0;
std::function<void(Form&)> g_modalHook;

// Children click in bursts: the first click closes or opens a window, the
// others land on whatever now lies under the pointer (the selection window's
// "zurück" sits where the exercise's was, the login window's "Ende" where the
// selection window's "zurück" was). A burst is a run of presses on one spot,
// each within the double-click interval of the one before and a few pixels
// of it. Once a window has opened, closed or been activated since the
// burst's first press, its further presses are swallowed (with their double
// clicks and releases) until the pointer has rested for the interval. A
// press elsewhere is a hand that moved on purpose (a name in the list that
// came up, a menu's item): it acts and begins a burst of its own. Message
// boxes are windows like any other.
class DoubleClickGuard : public QObject {
public:
    quint64 activations = 0;

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        const QEvent::Type t = e->type();
        if (t == QEvent::Show || t == QEvent::Hide) {
            if (receiver->isWidgetType()) {
                auto* w = static_cast<QWidget*>(receiver);
                // A tool tip goes with every press: it moves nothing under the pointer.
                if (w->isWindow() && w->windowType() != Qt::ToolTip)
                    ++activations;
            }
            return false;
        }
        if (t != QEvent::MouseButtonPress && t != QEvent::MouseButtonDblClick && t != QEvent::MouseButtonRelease)
            return false;
        // Each press passes the window first, then its widget: judge it once.
        if (!receiver->isWindowType())
            return false;
        auto* me = static_cast<QMouseEvent*>(e);
        if (t == QEvent::MouseButtonRelease) {
            if (!(m_swallowed & me->button()))
                return false;
            m_swallowed &= ~me->button();
            return true;
        }
        if (t == QEvent::MouseButtonDblClick)
            return (m_swallowed & me->button()) != 0;

        const QPointF at = me->globalPosition();
        // A child's hand drifts a little within a burst, never as far as the next control.
        const qreal reach = std::max(8, QGuiApplication::styleHints()->startDragDistance());
        const bool inBurst = m_hasLast && me->timestamp() >= m_lastTime
            && me->timestamp() - m_lastTime < static_cast<quint64>(QApplication::doubleClickInterval())
            && std::abs(at.x() - m_lastAt.x()) <= reach && std::abs(at.y() - m_lastAt.y()) <= reach;
        if (!inBurst)
            m_burstActivations = activations;
        const bool ignore = inBurst && m_burstActivations != activations;
        m_hasLast = true;
        m_lastTime = me->timestamp();
        m_lastAt = at;
        if (ignore)
            m_swallowed |= me->button();
        return ignore;
    }

private:
    bool m_hasLast = false;
    quint64 m_lastTime = 0;
    QPointF m_lastAt;
    quint64 m_burstActivations = 0;
    Qt::MouseButtons m_swallowed;
};

DoubleClickGuard* doubleClickGuard()
{
    static QPointer<DoubleClickGuard> guard;
    if (!guard && qApp) {
        guard = new DoubleClickGuard;
        guard->setParent(qApp);
        qApp->installEventFilter(guard);
    }
    return guard;
}

void noteActivation()
{
    if (DoubleClickGuard* guard = doubleClickGuard())
        ++guard->activations;
}
} // namespace

Form::Form(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    doubleClickGuard();
}

Form::~Form()
{
    if (m_loop)
        m_loop->quit();
    Forms::remove(this);
}

void Form::runLoad()
{
    if (m_loaded)
        return;
    m_loaded = true;
    Form_Load();
}

void Form::raiseActivate()
{
    noteActivation();
    Form_Activate();
    emit activated();
}

void Form::Show()
{
    const bool wasTop = isVisible() && Forms::top() == this;
    show();
    raiseWindow(this);
    if (!m_modal)
        screenWindow() = this;
    if (!wasTop)
        raiseActivate();
}

void Form::ShowModal()
{
    if (m_modal && isVisible())
        return;
    m_modal = true;
    modalStack().append(this);
    setWindowModality(Qt::ApplicationModal);
    show();
    raiseWindow(this);
    QPointer<Form> self(this);
    raiseActivate();
    if (!self)
        return;
    if (g_modalHook)
        g_modalHook(*this);
    if (!self || !isVisible() || !g_modalBlocking)
        return;
    QEventLoop loop;
    m_loop = &loop;
    loop.exec(QEventLoop::DialogExec);
    if (self)
        m_loop = nullptr;
}

void Form::Hide()
{
    hide();
    if (m_modal)
        leaveModal();
}

void Form::hideEvent(QHideEvent* e)
{
    QWidget::hideEvent(e);
    if (m_modal && !isVisible())
        leaveModal();
    emit hiddenNow();
}

void Form::keyPressEvent(QKeyEvent* e)
{
    if (m_escapeCloses && e->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(e);
}

void Form::closeEvent(QCloseEvent* e)
{
    // A close box unloads the window; the next use loads it again. Not while
    // a handler waits: it would return into a window deleted meanwhile.
    if (KeepWindows::active() || !Form_QueryUnload()) {
        e->ignore();
        return;
    }
    e->accept();
    hide();
    if (m_modal)
        leaveModal();
    Form_Unload();
    Forms::remove(this);
    deleteLater();
}

void Form::leaveModal()
{
    if (!m_modal)
        return;
    m_modal = false;
    setWindowModality(Qt::NonModal);
    modalStack().removeAll(this);
    modalStack().removeAll(nullptr);
    if (m_loop)
        m_loop->quit();
    if (Form* below = Forms::top(); below && below->isVisible())
        below->raiseActivate();
}

void Form::remakePlatformWindow()
{
    m_released = false;
    create();
    // A new platform window starts in the normal state: full screen is given again before it is mapped.
    if (QWindow* w = windowHandle())
        w->setWindowStates(windowState());
}

void Form::releaseLater(int ms)
{
    if (!m_releaseTimer) {
        m_releaseTimer = new QTimer(this);
        m_releaseTimer->setSingleShot(true);
        connect(m_releaseTimer, &QTimer::timeout, this, &Form::releaseScreenBuffer);
    }
    m_releaseTimer->start(ms);
}

void Form::setVisible(bool visible)
{
    if (visible && m_released && !isVisible())
        remakePlatformWindow();
    QWidget::setVisible(visible);
    if (visible) {
        if (m_releaseTimer)
            m_releaseTimer->stop();
    } else if (isWindow() && testAttribute(Qt::WA_WState_Created)) {
        // A window hidden only for a moment (logging out and in, a message
        // over it) is not worth making anew.
        releaseLater(1000);
    }
}

void Form::prepareShow(int keepMs)
{
    if (isVisible() || !isWindow() || !m_released)
        return;
    remakePlatformWindow();
    releaseLater(keepMs);
    // The buffer at the window's size, each of its pages written once; the
    // show paints the whole window over it.
    QBackingStore* store = backingStore();
    if (!store || size().isEmpty())
        return;
    store->resize(size());
    const QRect all(QPoint(0, 0), size());
    store->beginPaint(all);
    if (QPaintDevice* device = store->paintDevice()) {
        QPainter p(device);
        p.fillRect(all, palette().window());
    }
    store->endPaint();
}

void Form::releaseScreenBuffer()
{
    if (isVisible() || !isWindow() || !testAttribute(Qt::WA_WState_Created))
        return;
    destroy(true, true);
    m_released = true;
    // Nor does it keep its decoded pictures: they are decoded again when shown.
    for (PictureBox* box : findChildren<PictureBox*>())
        box->releaseDecoded();
    Pictures::trim();
}

void Form::makeFullScreen()
{
    setWindowFlag(Qt::FramelessWindowHint, true);
    // Without a window manager showFullScreen keeps the old size: set it first.
    if (QScreen* s = QGuiApplication::primaryScreen())
        setGeometry(s->geometry());
    setWindowState(Qt::WindowFullScreen);
}

void Form::setBorderStyleNone() { setWindowFlag(Qt::FramelessWindowHint, true); }

double Form::ScaleWidth() const { return toTwips(width()); }
double Form::ScaleHeight() const { return toTwips(height()); }

Form* Forms::find(const QString& name) { return registry().value(name, nullptr); }

QList<Form*> Forms::all() { return registry().values(); }

void Forms::add(const QString& name, Form* f)
{
    f->setObjectName(name);
    registry().insert(name, f);
}

void Forms::remove(Form* f)
{
    for (auto it = registry().begin(); it != registry().end();) {
        if (it.value() == f)
            it = registry().erase(it);
        else
            ++it;
    }
    modalStack().removeAll(f);
}

bool Forms::unload(const QString& name, bool force)
{
    Form* f = find(name);
    if (!f)
        return true;
    if (!f->Form_QueryUnload() && !force)
        return false;
    f->hide();
    if (f->m_modal)
        f->leaveModal();
    f->Form_Unload();
    remove(f);
    delete f;
    return true;
}

void Forms::unloadAll(bool force)
{
    const QStringList names = registry().keys();
    for (const QString& n : names)
        unload(n, force);
    modalStack().clear();
    screenWindow() = nullptr;
}

Form* Forms::screen() { return screenWindow(); }

Form* Forms::top()
{
    for (int i = modalStack().size() - 1; i >= 0; --i)
        if (Form* f = modalStack()[i]; f && f->isVisible())
            return f;
    Form* s = screenWindow();
    return (s && s->isVisible()) ? s : nullptr;
}

void Forms::setModalBlocking(bool blocking) { g_modalBlocking = blocking; }
bool Forms::modalBlocking() { return g_modalBlocking; }
void Forms::setModalHook(std::function<void(Form&)> hook) { g_modalHook = std::move(hook); }

KeepWindows::KeepWindows() { ++g_keepWindows; }
KeepWindows::~KeepWindows() { --g_keepWindows; }
bool KeepWindows::active() { return g_keepWindows > 0; }

void letEventsRun(QEventLoop::ProcessEventsFlags flags)
{
    const KeepWindows keep;
    QCoreApplication::processEvents(flags);
}

double twipsPerPixel()
{
    QScreen* s = QGuiApplication::primaryScreen();
    const double dpi = s ? s->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}

int toPixels(double twips) { return static_cast<int>(std::lround(twips / twipsPerPixel())); }
double toTwips(int pixels) { return pixels * twipsPerPixel(); }

double twLeft(const QWidget* w) { return toTwips(w->x()); }
double twTop(const QWidget* w) { return toTwips(w->y()); }
double twWidth(const QWidget* w) { return toTwips(w->width()); }
double twHeight(const QWidget* w) { return toTwips(w->height()); }
void setTwLeft(QWidget* w, double v) { w->move(toPixels(v), w->y()); }
void setTwTop(QWidget* w, double v) { w->move(w->x(), toPixels(v)); }
void setTwWidth(QWidget* w, double v) { w->resize(std::max(0, toPixels(v)), w->height()); }
void setTwHeight(QWidget* w, double v) { w->resize(w->width(), std::max(0, toPixels(v))); }
void setTwGeometry(QWidget* w, double left, double top, double width, double height)
{
    w->setGeometry(toPixels(left), toPixels(top), std::max(0, toPixels(width)), std::max(0, toPixels(height)));
}

} // namespace zpb
