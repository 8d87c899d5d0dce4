#pragma once
// The controls the windows are built from: picture boxes, rich-text boxes,
// list boxes whose selection in code runs the click handler, shapes,
// message boxes.

#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QString>
#include <QTextEdit>
#include <QWidget>
#include "shared/platform/pictures.h"

#include <functional>
#include <optional>

namespace zpb {

class Form;

// An image or picture box: shows a picture stretched to its size or at its
// natural size; clicks are reported. A picture loaded from a file is decoded
// when it is first painted (or asked for), at the size it is shown.
class PictureBox : public QWidget {
    Q_OBJECT
public:
    explicit PictureBox(QWidget* parent = nullptr, const QString& accessibleName = QString());
    // False (and the picture unchanged) for a missing file or one whose
    // header cannot be read.
    bool LoadPicture(const QString& path);
    void setPicture(const QPixmap& picture);
    QPixmap picture() const;
    void clearPicture();
    bool hasPicture() const { return !m_file.isEmpty() || !m_picture.isNull(); }
    void setStretch(bool stretch);
    bool stretch() const { return m_stretch; }
    QSize naturalSize() const { return m_natural; }
    QString pictureFile() const { return m_file; }
    // Decodes pictures in the background at the size this box would show
    // them, the first first (the pages ahead while this one is shown);
    // queued decodes of others are dropped. Nothing for a missing file.
    void prefetch(const QStringList& paths) const;
    // The same for the picture of `page` and the three after it in direction
    // d (+1 or -1), as a child pages on.
    void prefetchPages(const std::function<QString(int page)>& pathOf, int page, int d) const;
    // Lets go of the decoded picture of a file; it is decoded again when shown.
    void releaseDecoded();
    // The file whose picture was painted last: a box whose new picture is
    // still decoding in the background goes on showing the one before.
    QString paintedFile() const { return m_paintedFile; }
    // The part of the box that is only decoration, in fractions of its size
    // (the whole box for a decorative picture; none for most): no text may
    // show through it.
    void setDecoration(const QRectF& part) { m_decoration = part; }
    QRectF decoration() const { return m_decoration; }
    QRect decorationRect() const;
    // Small pictures over the picture at places in fractions of the box's
    // size. One that any shown control beside the box (button, list, text,
    // notice, picture) would lie over or touch is left out: nothing
    // decorative peeks out from under or beside a control.
    void setSprites(const QPixmap& sprite, const QList<QRectF>& places);
    void copySpritesOf(const PictureBox& other) { setSprites(other.m_sprite, other.m_spritePlaces); }
    // The sprites painted now, in the box's coordinates.
    QList<QRect> spritesShown() const;

signals:
    void clicked();
    void mouseMoved();

protected:
    void paintEvent(QPaintEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent*) override;
    // The second press of a double click is no further click.
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    QSize shownSize() const;
    // False while the picture is still decoding in the background (unless told to wait).
    bool decode(bool wait = true) const;
    void waitForDecoder();
    void watchControls();
    void watch(QObject* o);

    mutable QPixmap m_picture;
    mutable QSize m_decodedAt;
    mutable QString m_pictureFile; // the file m_picture came from
    mutable QString m_decodedFile; // the file last decoded for, at m_decodedAt
    QString m_paintedFile;
    QMetaObject::Connection m_waiting;
    QString m_file;
    QSize m_natural;
    bool m_stretch = true;
    QRectF m_decoration;
    QPixmap m_sprite;
    QList<QRectF> m_spritePlaces;
    QSet<QObject*> m_watched;
};

// The band of ladybugs along the bottom of the selection window's background.
inline const QRectF kBackgroundLadybugs{0.0, 0.87, 1.0, 0.10};
// Puts the ladybugs on the grass of the selection window's background.
void putBackgroundLadybugs(PictureBox* background);

// Makes `window` an exercise screen: full screen without a border, its
// background filled, and under all its controls the picture box "Image3"
// covering it, for the background the launcher puts in. Returns that box.
PictureBox* makeExerciseScreen(Form* window);

// A button whose face may be a picture.
class Button : public QPushButton {
    Q_OBJECT
public:
    explicit Button(const QString& text = QString(), QWidget* parent = nullptr);
    void setPicture(const QPixmap& p);
    QPixmap picture() const { return m_picture; }
    // The type of its caption: its own, or a smaller one where that would
    // come closer to its edges than kCaptionMargin.
    QFont captionFont() const;
    static constexpr double kCaptionMargin = 90; // twips

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QPixmap m_picture;
};

// Rich-text box: plain text with selection and paragraph alignment.
class RichTextBox : public QTextEdit {
    Q_OBJECT
public:
    explicit RichTextBox(QWidget* parent = nullptr);
    QString Text() const;
    void setText(const QString& text);
    int SelStart() const;
    void setSelStart(int v);
    int SelLength() const;
    void setSelLength(int v);
    // 0 left, 1 right, 2 centre, applied to the paragraphs of the selection.
    void setSelAlignment(int a);
    int SelAlignment() const;
};

// The smallest type a list entry takes to show whole.
constexpr double kSmallestEntryPoints = 6;
// `font`, or a smaller size of it at which `text` fits `room` pixels.
QFont fitEntryFont(const QFont& font, const QString& text, int room);

// `text` with a break allowed after every letter of each word (up to a blank
// or a hyphen) wider than `room` pixels in `fm`: wrapped at word boundaries,
// such a word then breaks where the room ends. It reads the same.
QString breakAnywhereIfLong(const QString& text, const QFontMetrics& fm, int room);

// A label whose text, when it wraps, wraps as the classmates' list does: at
// blanks and hyphens, and a word wider than the label where the label ends,
// rather than running out of it. Its text() stays as set; plain text only.
class WrapAnywhereLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrapAnywhereLabel(const QString& text, QWidget* parent = nullptr);
    // The text as it is drawn, with its breaks.
    QString shownText() const;
    QRect textRect() const;

protected:
    void paintEvent(QPaintEvent* e) override;
};

// The widest name a list may have to show: as many of the font's widest
// letter as a name may hold (25), in pixels.
int longestNameWidth(const QFontMetrics& fm);

// A list box whose Click runs whenever the chosen entry changes: by mouse,
// keyboard, dragging or code, once per change. A selection in code always
// runs it, also when that entry was chosen already. Once an entry is chosen
// the user cannot leave the list with none.
class ListBox : public QListWidget {
    Q_OBJECT
public:
    explicit ListBox(QWidget* parent = nullptr);
    int ListCount() const { return count(); }
    QString List(int i) const;
    void AddItem(const QString& text);
    void Clear();
    int ListIndex() const;
    void setListIndex(int i);
    QString Text() const;
    // Each entry shows whole in the list's width, on as many lines as it
    // needs: wrapped at blanks and hyphens, and a word longer than the list
    // is wide anywhere inside it. No scrolling sideways.
    void wrapLongEntries();
    // Otherwise each entry shows on one line, in the list's type or, where
    // that would not fit, in a smaller one: the type it shows in, and the
    // width its text has.
    QFont entryFont(int i) const;
    int entryRoom() const;
    // The width at which the longest name shows on one line in the list's
    // own type, beside a vertical scroll bar.
    int nameWidth() const;

signals:
    void Click();

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    void selectionChangedByUser();
    int m_chosen = -1;     // the entry the last Click reported
    bool m_inCode = false; // setListIndex reports its own change
};

// A filled rectangle or circle coloured from a 0x00BBGGRR value.
class Shape : public QWidget {
    Q_OBJECT
public:
    enum Kind { Rectangle, Circle };
    explicit Shape(Kind kind = Circle, QWidget* parent = nullptr);
    void setFillColor(int32_t value);
    int32_t FillColor() const { return m_fill; }
    void setBorderColor(int32_t value);
    void setFilled(bool filled);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Kind m_kind;
    int32_t m_fill = 0xFFFFFF;
    int32_t m_border = 0;
    bool m_filled = true;
};

// Message boxes from the flag sums: buttons (0 OK, 1 OK/Cancel, 3 Yes/No/Cancel,
// 4 Yes/No), icon (16 critical, 32 question, 48 exclamation, 64 information),
// default button (256 second, 512 third). Returns 1 OK, 2 Cancel, 6 Yes, 7 No.
constexpr int vbOKOnly = 0, vbOKCancel = 1, vbYesNoCancel = 3, vbYesNo = 4;
constexpr int vbCritical = 16, vbQuestion = 32, vbExclamation = 48, vbInformation = 64;
constexpr int vbDefaultButton2 = 256, vbDefaultButton3 = 512;
constexpr int vbOK = 1, vbCancel = 2, vbYes = 6, vbNo = 7;

int MsgBox(const QString& text, int flags = vbOKOnly, const QString& title = QStringLiteral("ZPB"));

struct ShownMessage {
    QString text;
    int flags;
    QString title;
};
// Tests: answer message boxes without showing them.
using MessageAnswerer = std::function<int(const ShownMessage&)>;
void setMessageAnswerer(MessageAnswerer answerer);

// The children's font: "Comic Sans MS" (Comic Neue stands in on Debian).
QFont childFont(double pointSize, bool bold = false);
// Gives a text box whose size is set the child's font in the largest size
// from `largest` down to `smallest` that shows all its text (text with a size
// of its own keeps it).
void fitChildFont(QTextEdit* box, double largest, double smallest);

} // namespace zpb
