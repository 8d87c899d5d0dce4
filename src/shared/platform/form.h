#pragma once
// Windows: one instance per name, loaded on first use, shown modeless as the
// screen or modally on top of it. Activation is our own event: raised when a
// window is shown and when a modal window over it hides.

#include <QHash>
#include <QPointer>
#include <QString>
#include <QEventLoop>
#include <QWidget>
#include <functional>

class QEventLoop;
class QTimer;

namespace zpb {

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;

    // Handlers a window overrides.
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    // Return false to refuse being unloaded.
    virtual bool Form_QueryUnload() { return true; }
    virtual void Form_Unload() {}

    // Modeless: becomes the visible screen window.
    void Show();
    // Modal: returns when the window hides (or at once when modal blocking is
    // switched off for tests; the window then stays open until it hides).
    void ShowModal();
    void Hide();
    bool isModalOpen() const { return m_modal; }

    // Borderless and filling the screen.
    void makeFullScreen();
    void setBorderStyleNone();

    // Geometry in twips.
    double ScaleWidth() const;
    double ScaleHeight() const;

    // Runs Form_Load once; called by the registry right after creation.
    void runLoad();
    bool loaded() const { return m_loaded; }
    void raiseActivate();

    // A hidden window gives back its platform window and with it its screen
    // buffer (8 MiB at full HD) and its decoded pictures; its widgets stay as
    // they are and the next show makes the window anew. Happens by itself a
    // second after a hide.
    void releaseScreenBuffer();
    bool screenBufferReleased() const { return m_released; }
    // Makes a hidden window's platform window and screen buffer ahead of its
    // show (the start button is the next click): a buffer new to the process
    // costs its first paint a page fault per page. Given back again when not
    // shown within `keepMs`.
    void prepareShow(int keepMs);

    void setVisible(bool visible) override;

signals:
    void activated();
    void hiddenNow();

protected:
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    // Escape leaves like the close box, for dialogs whose close changes nothing.
    void setEscapeCloses(bool closes) { m_escapeCloses = closes; }
    void keyPressEvent(QKeyEvent* e) override;

private:
    friend class Forms;
    void leaveModal();
    void remakePlatformWindow();
    void releaseLater(int ms);

    bool m_loaded = false;
    bool m_modal = false;
    bool m_released = false;
    bool m_escapeCloses = false;
    QTimer* m_releaseTimer = nullptr;
    QEventLoop* m_loop = nullptr;
};

// The registry of loaded windows.
class Forms {
public:
    template <typename T>
    static T& get()
    {
        const QString name = QString::fromLatin1(T::staticMetaObject.className()).section(QLatin1String("::"), -1);
        if (Form* f = find(name))
            return *static_cast<T*>(f);
        T* f = new T();
        add(name, f);
        f->runLoad();
        return *f;
    }
    template <typename T>
    static bool isLoaded()
    {
        return find(QString::fromLatin1(T::staticMetaObject.className()).section(QLatin1String("::"), -1)) != nullptr;
    }

    static Form* find(const QString& name);
    static QList<Form*> all();
    // Unloads one window (its QueryUnload may refuse; force ignores that).
    static bool unload(const QString& name, bool force = false);
    // Unloads every window (program end, tests).
    static void unloadAll(bool force = true);

    // The window that activation returns to when the top modal window hides.
    static Form* screen();
    static Form* top();

    // Tests: modal shows return at once; the hook runs right after a modal window is shown.
    static void setModalBlocking(bool blocking);
    static bool modalBlocking();
    static void setModalHook(std::function<void(Form&)> hook);

private:
    friend class Form;
    static void add(const QString& name, Form* f);
    static void remove(Form* f);
};

// While a handler lets the event loop run before it goes on (a file job,
// another workstation's lock, a device command), every window stays: the
// handler returns into its own window. A close asked for meanwhile (the
// close box, Alt+F4, the task bar) is refused as a click is dropped; asked
// again once the wait is over, it acts. Scopes nest.
class KeepWindows {
public:
    KeepWindows();
    ~KeepWindows();
    KeepWindows(const KeepWindows&) = delete;
    KeepWindows& operator=(const KeepWindows&) = delete;
    static bool active();
};

// A window about to be shown modally (a Form's ShowModal does this itself;
// a QDialog's exec calls it first): a dialog transient for the window it
// blocks, offering neither minimise nor maximise to a window manager that
// follows the hints. A full-screen exercise stays a normal window. Should a
// window manager minimise a modal window all the same, it comes back as soon
// as a window it blocks is clicked, typed at or activated, or at once when
// the window manager took the blocked windows along.
void prepareModal(QWidget* dialog);

// Runs the pending events inside a handler, every window kept meanwhile.
void letEventsRun(QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents);

// Twips per pixel of the primary screen (15 at 96 dpi).
double twipsPerPixel();
int toPixels(double twips);
double toTwips(int pixels);
// Geometry of a control in twips.
double twLeft(const QWidget* w);
double twTop(const QWidget* w);
double twWidth(const QWidget* w);
double twHeight(const QWidget* w);
void setTwLeft(QWidget* w, double v);
void setTwTop(QWidget* w, double v);
void setTwWidth(QWidget* w, double v);
void setTwHeight(QWidget* w, double v);
void setTwGeometry(QWidget* w, double left, double top, double width, double height);

} // namespace zpb
