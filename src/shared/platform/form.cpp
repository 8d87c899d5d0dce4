#include "shared/platform/form.h"

#include "shared/platform/controls.h"

#include <QAbstractNativeEventFilter>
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
#include <QtGui/qguiapplication_platform.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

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

// The windows of ours that a window manager minimised while a modal window
// is up. Not every window manager follows the hints (openbox offers
// minimise on every window), and one that does still minimises through its
// menu or a shortcut.
QList<QWidget*> minimisedWhileModal()
{
    QList<QWidget*> out;
    if (!QApplication::activeModalWidget())
        return out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->isMinimized())
            out << w;
    return out;
}

xcb_connection_t* xcbConnection()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

uint8_t xinputOpcode()
{
    static int opcode = -1;
    if (opcode < 0) {
        opcode = 0;
        static const char name[] = "XInputExtension";
        if (xcb_connection_t* c = xcbConnection())
            if (auto* r = xcb_query_extension_reply(c, xcb_query_extension(c, sizeof name - 1, name), nullptr)) {
                if (r->present)
                    opcode = r->major_opcode;
                std::free(r);
            }
    }
    return uint8_t(opcode);
}

// A minimised modal window leaves every other window blocked, and on a
// desktop without a task bar nothing would bring it back: it comes back as
// soon as a blocked window is clicked, typed at or activated. A click or a
// key on a blocked window never reaches Qt's events, so the X server's are
// watched. A window manager that minimises a transient window together with
// the windows under it (openbox does) leaves nothing to click: a blocked
// window minimised brings everything back at once.
class ModalReturn : public QObject, public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* e = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t t = e->response_type & 0x7f;
        bool press = t == XCB_BUTTON_PRESS || t == XCB_KEY_PRESS;
        // Qt takes the pointer through XInput 2: its presses and touches come as generic events.
        if (t == XCB_GE_GENERIC) {
            const auto* ge = static_cast<const xcb_ge_generic_event_t*>(message);
            enum : uint16_t { XIButtonPress = 4, XITouchBegin = 18 };
            press = (ge->event_type == XIButtonPress || ge->event_type == XITouchBegin) && ge->extension == xinputOpcode();
        }
        if (press)
            bringBackLater();
        return false;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::WindowActivate:
            if (receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()
                && receiver != QApplication::activeModalWidget())
                bringBackLater();
            break;
        case QEvent::WindowStateChange:
            if (receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()
                && static_cast<QWidget*>(receiver)->isMinimized() && QApplication::activeModalWidget()
                && receiver != QApplication::activeModalWidget())
                bringBackLater();
            break;
        default:
            break;
        }
        return false;
    }

private:
    void bringBackLater()
    {
        if (m_pending || minimisedWhileModal().isEmpty())
            return;
        m_pending = true;
        QMetaObject::invokeMethod(this, [this] { bringBack(); }, Qt::QueuedConnection);
    }
    void bringBack()
    {
        m_pending = false;
        for (QWidget* w : minimisedWhileModal())
            w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        if (QWidget* modal = QApplication::activeModalWidget()) {
            raiseWindow(modal);
            modal->activateWindow();
        }
    }
    bool m_pending = false;
};

void watchMinimised()
{
    static QPointer<ModalReturn> watch;
    if (!watch && qApp) {
        watch = new ModalReturn;
        watch->setParent(qApp);
        qApp->installEventFilter(watch);
        qApp->installNativeEventFilter(watch);
    }
}

// Qt writes no window manager functions into _MOTIF_WM_HINTS for a
// borderless window (the administration on the selection's machines, the
// message windows), and so offers all of them, minimise too. A modal
// window is offered moving, resizing unless its size is fixed, and closing
// where it could be closed before (a close box, a borderless window's Alt+F4).
void offerModalFunctions(QWidget* dialog, bool closes)
{
    xcb_connection_t* c = xcbConnection();
    if (!c || !dialog->windowHandle())
        return;
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom == XCB_ATOM_NONE) {
        static const char name[] = "_MOTIF_WM_HINTS";
        if (auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr)) {
            atom = r->atom;
            std::free(r);
        }
        if (atom == XCB_ATOM_NONE)
            return;
    }
    const auto w = xcb_window_t(dialog->winId());
    struct {
        uint32_t flags = 0, functions = 0, decorations = 0;
        int32_t inputMode = 0;
        uint32_t status = 0;
    } hints;
    if (auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, w, atom, atom, 0, 5), nullptr)) {
        if (r->format == 32 && xcb_get_property_value_length(r) >= int(sizeof hints))
            std::memcpy(&hints, xcb_get_property_value(r), sizeof hints);
        std::free(r);
    }
    enum : uint32_t { HasFunctions = 1, Resize = 2, Move = 4, Close = 32 };
    hints.flags |= HasFunctions;
    hints.functions = Move;
    if (dialog->minimumSize() != dialog->maximumSize())
        hints.functions |= Resize;
    if (closes)
        hints.functions |= Close;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, atom, atom, 32, 5, &hints);
    xcb_flush(c);
}

// The window a modal window shown now would block: the top modal one, else
// the screen window.
QWidget* modalOwner()
{
    if (QWidget* m = QApplication::activeModalWidget())
        return m;
    if (Form* t = Forms::top())
        return t;
    return QApplication::activeWindow();
}
} // namespace

void prepareModal(QWidget* dialog)
{
    watchMinimised();
    // Some window managers give full screen to normal windows only.
    if (dialog->windowState() & Qt::WindowFullScreen)
        return;
    const Qt::WindowFlags was = dialog->windowFlags();
    Qt::WindowFlags f = Qt::Dialog | Qt::CustomizeWindowHint
        | (was & (Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint));
    // Qt drops a borderless window's flag beside any button hint.
    if (was & Qt::FramelessWindowHint)
        f |= Qt::FramelessWindowHint;
    else
        f |= was & (Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    if (f != dialog->windowFlags())
        dialog->setWindowFlags(f);
    if (!dialog->testAttribute(Qt::WA_WState_Created))
        dialog->winId();
    // With no window of ours under it, Qt makes it transient for the whole program.
    QWidget* owner = modalOwner();
    if (QWindow* w = dialog->windowHandle())
        w->setTransientParent(owner && owner->window() != dialog ? owner->window()->windowHandle() : nullptr);
    offerModalFunctions(dialog, was & (Qt::WindowCloseButtonHint | Qt::FramelessWindowHint));
}

Form::Form(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    doubleClickGuard();
    watchMinimised();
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
    if (m_released)
        remakePlatformWindow();
    else
        create();
    prepareModal(this);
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

void Form::setBorderStyleNone()
{
    // Qt drops the flag beside a close box of a customised frame (a modal window's).
    setWindowFlags((windowFlags() & ~Qt::CustomizeWindowHint) | Qt::FramelessWindowHint);
}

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
