#include "shared/platform/controls.h"

#include "shared/platform/form.h"
#include "shared/names.h"
#include "shared/tables.h"
#include "shared/textfile.h"

#include <QAbstractButton>
#include <QFileInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTextBoundaryFinder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <memory>

namespace zpb {

// ---- PictureBox -----------------------------------------------------------

PictureBox::PictureBox(QWidget* parent, const QString& accessibleName) : QWidget(parent)
{
    if (!accessibleName.isEmpty())
        setAccessibleName(accessibleName);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

bool PictureBox::LoadPicture(const QString& path)
{
    const auto info = Pictures::probe(path);
    if (!info)
        return false;
    m_file = path;
    m_natural = info->size;
    // The picture before stays on show until this one is decoded.
    m_decodedAt = QSize();
    if (!m_stretch)
        resize(m_natural);
    update();
    return true;
}

void PictureBox::setPicture(const QPixmap& picture)
{
    m_file.clear();
    m_picture = picture;
    m_pictureFile.clear();
    m_natural = picture.size();
    m_decodedAt = QSize();
    if (!m_stretch && !m_picture.isNull())
        resize(m_natural);
    update();
}

QPixmap PictureBox::picture() const
{
    decode(true);
    return m_picture;
}

namespace {
// A part of a widget given in fractions of its size, in its coordinates.
QRect partOf(const QWidget* w, const QRectF& part)
{
    return QRectF(part.x() * w->width(), part.y() * w->height(), part.width() * w->width(), part.height() * w->height())
        .toAlignedRect();
}
} // namespace

QRect PictureBox::decorationRect() const
{
    if (m_decoration.isEmpty())
        return {};
    return partOf(this, m_decoration);
}

void PictureBox::clearPicture()
{
    m_picture = QPixmap();
    m_pictureFile.clear();
    m_file.clear();
    m_natural = QSize();
    m_decodedAt = QSize();
    update();
}

void PictureBox::setStretch(bool stretch)
{
    m_stretch = stretch;
    if (!m_stretch && m_natural.isValid())
        resize(m_natural);
    update();
}

QSize PictureBox::shownSize() const
{
    if (!m_stretch || width() <= 0 || height() <= 0)
        return m_natural;
    return size() * devicePixelRatioF();
}

bool PictureBox::decode(bool wait) const
{
    if (m_file.isEmpty())
        return true;
    const QSize target = shownSize();
    if (m_decodedAt == target && m_decodedFile == m_file)
        return true;
    // With nothing to show meanwhile, waiting is all there is.
    std::optional<QPixmap> pm;
    if (wait || m_picture.isNull())
        pm = Pictures::load(m_file, target);
    else
        pm = Pictures::loadUnlessPending(m_file, target);
    if (!pm)
        return false;
    // A file that has gone or broken meanwhile leaves the last picture shown
    // and is tried again at the next paint.
    if (!pm->isNull()) {
        m_picture = *pm;
        m_pictureFile = m_file;
        m_decodedAt = target;
        m_decodedFile = m_file;
    }
    return true;
}

void PictureBox::prefetch(const QStringList& paths) const
{
    QList<Pictures::Wanted> wanted;
    for (const QString& path : paths) {
        const auto info = Pictures::probe(path);
        if (!info)
            continue;
        const QSize natural = info->size;
        QSize target = natural;
        if (natural == m_natural)
            target = shownSize();
        else if (m_stretch && width() > 0 && height() > 0)
            target = natural.scaled(size() * devicePixelRatioF(), Qt::KeepAspectRatio);
        wanted.append({*info, target});
    }
    Pictures::prefetch(wanted);
}

void PictureBox::prefetchPages(const std::function<QString(int page)>& pathOf, int page, int d) const
{
    prefetch({pathOf(page), pathOf(page + d), pathOf(page + 2 * d), pathOf(page + 3 * d)});
}

void PictureBox::releaseDecoded()
{
    if (m_file.isEmpty())
        return;
    m_picture = QPixmap();
    m_pictureFile.clear();
    m_decodedAt = QSize();
}

void PictureBox::waitForDecoder()
{
    if (m_waiting)
        return;
    m_waiting = connect(&Pictures::events(), &PictureEvents::decoded, this, [this] { update(); });
}

void PictureBox::paintEvent(QPaintEvent*)
{
    // A page turn does not wait for the decoder: the picture before stays
    // until the new one is there.
    if (decode(false)) {
        disconnect(m_waiting);
        m_waiting = {};
    } else {
        waitForDecoder();
    }
    if (m_picture.isNull())
        return;
    m_paintedFile = m_pictureFile;
    QPainter p(this);
    if (m_stretch) {
        // Decoded at this size already: no scaling while painting.
        if (m_picture.size() != rect().size() * devicePixelRatioF())
            p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawPixmap(rect(), m_picture);
    } else {
        p.setRenderHint(QPainter::SmoothPixmapTransform, true);
        p.drawPixmap(QRect(QPoint(0, 0), m_natural), m_picture);
    }
    if (m_sprite.isNull())
        return;
    watchControls();
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const QRect& r : spritesShown())
        p.drawPixmap(r, m_sprite);
}

void PictureBox::setSprites(const QPixmap& sprite, const QList<QRectF>& places)
{
    m_sprite = sprite;
    m_spritePlaces = places;
    update();
}

namespace {
// Room kept free around a control: legs or a shell edge right beside a
// notice's text or a button's border read as part of it.
constexpr int kSpriteClearance = 4;

// The controls that sprites of `box` keep clear of: the other widgets placed
// on the box's parent (whatever they hold lies within them).
QList<QWidget*> controlsOver(const PictureBox* box)
{
    QList<QWidget*> out;
    const QWidget* parent = box->parentWidget();
    if (!parent)
        return out;
    for (QWidget* c : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (c != box && !c->isWindow())
            out << c;
    return out;
}
} // namespace

QList<QRect> PictureBox::spritesShown() const
{
    QList<QRect> shown;
    if (m_sprite.isNull())
        return shown;
    QList<QRect> taken;
    for (const QWidget* c : controlsOver(this))
        if (!c->isHidden())
            taken << QRect(mapFromParent(c->pos()), c->size())
                         .adjusted(-kSpriteClearance, -kSpriteClearance, kSpriteClearance, kSpriteClearance);
    for (const QRectF& place : m_spritePlaces) {
        const QRect r = partOf(this, place);
        if (std::none_of(taken.begin(), taken.end(), [&](const QRect& t) { return t.intersects(r); }))
            shown << r;
    }
    return shown;
}

void PictureBox::watch(QObject* o)
{
    if (m_watched.contains(o))
        return;
    m_watched.insert(o);
    o->installEventFilter(this);
    connect(o, &QObject::destroyed, this, [this, o] { m_watched.remove(o); });
}

void PictureBox::watchControls()
{
    QWidget* parent = parentWidget();
    if (!parent)
        return;
    // Controls made after this paint are watched from the moment they come.
    watch(parent);
    for (QWidget* c : controlsOver(this))
        watch(c);
}

bool PictureBox::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
        if (watched == parentWidget()) {
            QObject* c = static_cast<QChildEvent*>(event)->child();
            if (c != this && c->isWidgetType())
                watch(c);
        }
        break;
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::Move:
    case QEvent::Resize:
        // A control that came, went or moved may uncover a sprite or hide one:
        // each is drawn whole or not at all.
        if (watched != parentWidget())
            for (const QRectF& place : m_spritePlaces)
                update(partOf(this, place));
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void putBackgroundLadybugs(PictureBox* background)
{
    background->setDecoration(kBackgroundLadybugs);
    // Five along the grass, in the background's 1024 x 768.
    QList<QRectF> places;
    for (int i = 0; i < 5; ++i)
        places << QRectF((60 + i * 200) / 1024.0, (700 - (i % 2) * 25) / 768.0, 72 / 1024.0, 35 / 768.0);
    background->setSprites(resourcePicture(QStringLiteral("kaefer_deko")), places);
}

void PictureBox::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        emit clicked();
}

void PictureBox::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }

void PictureBox::mouseMoveEvent(QMouseEvent*) { emit mouseMoved(); }

PictureBox* makeExerciseScreen(Form* window)
{
    window->setBorderStyleNone();
    window->makeFullScreen();
    window->setAutoFillBackground(true);
    auto* background = new PictureBox(window);
    background->setObjectName(QStringLiteral("Image3"));
    background->setGeometry(0, 0, window->width(), window->height());
    return background;
}

// ---- Button ---------------------------------------------------------------

Button::Button(const QString& text, QWidget* parent) : QPushButton(text, parent) {}

void Button::setPicture(const QPixmap& p)
{
    m_picture = p;
    update();
}

QFont Button::captionFont() const
{
    if (text().isEmpty())
        return font();
    // A little room between the caption and the button's edges.
    return fitEntryFont(font(), text(), width() - 2 * toPixels(kCaptionMargin));
}

void Button::paintEvent(QPaintEvent* e)
{
    const QFont caption = captionFont();
    if (m_picture.isNull()) {
        if (caption == font()) {
            QPushButton::paintEvent(e);
            return;
        }
        QStylePainter p(this);
        QStyleOptionButton opt;
        initStyleOption(&opt);
        p.setFont(caption);
        opt.fontMetrics = QFontMetrics(caption);
        p.drawControl(QStyle::CE_PushButton, opt);
        return;
    }
    // A picture button: the picture above its caption, both centred, scaled
    // to whatever size the button has.
    QStylePainter p(this);
    QStyleOptionButton opt;
    initStyleOption(&opt);
    opt.text.clear();
    opt.icon = QIcon();
    p.drawControl(QStyle::CE_PushButton, opt);
    const QRect inner = rect().adjusted(4, 4, -4, -4);
    QRect picArea = inner;
    QRect textArea;
    const QFontMetrics fm(caption);
    p.setFont(caption);
    if (!text().isEmpty()) {
        const int textHeight = fm.height();
        textArea = QRect(inner.left(), inner.bottom() - textHeight, inner.width(), textHeight);
        picArea.setBottom(textArea.top() - 2);
    }
    if (picArea.height() > 0 && picArea.width() > 0) {
        QPixmap face = m_picture.scaled(picArea.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // A button that does nothing now shows it, as a text button greys its caption.
        if (!isEnabled())
            face = style()->generatedIconPixmap(QIcon::Disabled, face, &opt);
        const QRect target(QPoint(0, 0), face.size());
        p.drawPixmap(target.translated(picArea.center() - target.center()), face);
    }
    if (!textArea.isNull()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
        p.drawText(textArea, Qt::AlignCenter | Qt::TextSingleLine, fm.elidedText(text(), Qt::ElideNone, textArea.width()));
    }
}

// ---- RichTextBox ----------------------------------------------------------

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
}

QString RichTextBox::Text() const
{
    // The box keeps CR LF the way it was given.
    QString t = toPlainText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void RichTextBox::setText(const QString& text)
{
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(t);
}

static int toDocPos(const QString& boxText, int crlfPos)
{
    // Positions count CR LF as two characters, the document counts one.
    int pos = 0;
    for (int i = 0; i < crlfPos && i < boxText.size(); ++i)
        if (!(boxText[i] == QLatin1Char('\r') && i + 1 < boxText.size() && boxText[i + 1] == QLatin1Char('\n')))
            ++pos;
    return pos;
}

static int toBoxPos(const QString& boxText, int docPos)
{
    int pos = 0;
    int doc = 0;
    while (doc < docPos && pos < boxText.size()) {
        if (boxText[pos] == QLatin1Char('\r') && pos + 1 < boxText.size() && boxText[pos + 1] == QLatin1Char('\n'))
            ++pos;
        ++pos;
        ++doc;
    }
    return pos;
}

int RichTextBox::SelStart() const { return toBoxPos(Text(), textCursor().selectionStart()); }

void RichTextBox::setSelStart(int v)
{
    QTextCursor c = textCursor();
    const int n = document()->characterCount() - 1;
    c.setPosition(std::clamp(toDocPos(Text(), v), 0, n));
    setTextCursor(c);
}

int RichTextBox::SelLength() const
{
    const QString t = Text();
    return toBoxPos(t, textCursor().selectionEnd()) - toBoxPos(t, textCursor().selectionStart());
}

void RichTextBox::setSelLength(int v)
{
    QTextCursor c = textCursor();
    const QString t = Text();
    const int startBox = toBoxPos(t, c.selectionStart());
    const int n = document()->characterCount() - 1;
    const int end = std::clamp(toDocPos(t, startBox + std::max(0, v)), 0, n);
    c.setPosition(c.selectionStart());
    c.setPosition(end, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void RichTextBox::setSelAlignment(int a)
{
    Qt::Alignment al = a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
    QTextCursor c = textCursor();
    QTextBlockFormat f = c.blockFormat();
    f.setAlignment(al);
    c.mergeBlockFormat(f);
}

int RichTextBox::SelAlignment() const
{
    const Qt::Alignment al = textCursor().blockFormat().alignment();
    if (al & Qt::AlignRight)
        return 1;
    if (al & Qt::AlignHCenter)
        return 2;
    return 0;
}

// ---- ListBox --------------------------------------------------------------

QString breakAnywhereIfLong(const QString& text, const QFontMetrics& fm, int room)
{
    // Pieces that end at a blank or after a hyphen, where the line may break anyway.
    QString out;
    int start = 0;
    while (start < text.size()) {
        int end = start;
        while (end < text.size() && text[end] != QLatin1Char(' ') && text[end] != QLatin1Char('-'))
            ++end;
        if (end < text.size())
            ++end;
        const QString piece = text.mid(start, end - start);
        if (fm.horizontalAdvance(piece.trimmed()) <= room) {
            out += piece;
        } else {
            // A zero-width space after each letter: the line breaks where the room ends.
            QTextBoundaryFinder letters(QTextBoundaryFinder::Grapheme, piece);
            int from = 0;
            for (int to = letters.toNextBoundary(); to > 0; to = letters.toNextBoundary()) {
                out += piece.mid(from, to - from);
                if (to < piece.size() && piece[to] != QLatin1Char(' ') && piece[to] != QLatin1Char('-'))
                    out += QChar(0x200B);
                from = to;
            }
        }
        start = end;
    }
    return out;
}

WrapAnywhereLabel::WrapAnywhereLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setTextFormat(Qt::PlainText);
}

QRect WrapAnywhereLabel::textRect() const
{
    return contentsRect().adjusted(margin(), margin(), -margin(), -margin());
}

QString WrapAnywhereLabel::shownText() const
{
    return wordWrap() ? breakAnywhereIfLong(text(), fontMetrics(), textRect().width()) : text();
}

void WrapAnywhereLabel::paintEvent(QPaintEvent* e)
{
    if (!wordWrap()) {
        QLabel::paintEvent(e);
        return;
    }
    QPainter p(this);
    drawFrame(&p);
    const int flags = int(QStyle::visualAlignment(layoutDirection(), alignment())) | Qt::TextWordWrap;
    style()->drawItemText(&p, textRect(), flags, palette(), isEnabled(), shownText(), foregroundRole());
}

namespace {
// Items wrapped at blanks and hyphens, and a word longer than the list is
// wide anywhere inside it. The style still draws and measures the items.
class WrapAnywhereDelegate : public QStyledItemDelegate {
public:
    explicit WrapAnywhereDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Measured at the width the item is shown in, whatever the view passes.
        QStyleOptionViewItem o = option;
        o.rect.setWidth(m_view->viewport()->width() - 2 * m_view->spacing());
        return QStyledItemDelegate::sizeHint(o, index);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The style keeps this margin on either side of an item's text.
        const int margin = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, option, m_view) + 1;
        const int room = m_view->viewport()->width() - 2 * m_view->spacing() - 2 * margin;
        option->text = breakAnywhereIfLong(option->text, option->fontMetrics, room);
    }

private:
    QListView* m_view;
};

// Each entry on one line in the list's width: one that would not fit shows in
// smaller type. The row keeps the list's height.
class FitEntriesDelegate : public QStyledItemDelegate {
public:
    explicit FitEntriesDelegate(ListBox* view) : QStyledItemDelegate(view), m_view(view) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setWidth(std::min(s.width(), m_view->viewport()->width() - 2 * m_view->spacing()));
        return s;
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->font = fitEntryFont(option->font, option->text, m_view->entryRoom());
        option->fontMetrics = QFontMetrics(option->font);
    }

private:
    ListBox* m_view;
};
} // namespace

QFont fitEntryFont(const QFont& font, const QString& text, int room)
{
    QFont f = font;
    double size = f.pointSizeF();
    if (size <= 0)
        return f;
    // A window scaled down for a small screen may already use smaller type.
    const double smallest = std::min(kSmallestEntryPoints, size * 0.75);
    while (size > smallest && QFontMetrics(f).horizontalAdvance(text) > room) {
        size = std::max(smallest, size - 0.5);
        f.setPointSizeF(size);
    }
    return f;
}

int longestNameWidth(const QFontMetrics& fm)
{
    // Every letter a names file can hold (Windows-1252).
    int widest = 0;
    for (int b = 0x20; b <= 0xFF; ++b) {
        const QString c = decode1252(QByteArray(1, char(b)));
        if (c.size() == 1 && c[0].isLetter())
            widest = std::max(widest, fm.horizontalAdvance(c[0]));
    }
    return widest * kLongestNameLength;
}

int ListBox::nameWidth() const
{
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // A little to spare: a window scaled down for a small screen narrows its
    // text less than its boxes.
    const int name = longestNameWidth(fontMetrics());
    return name + name / 20 + 2 * margin + 2 * spacing() + 2 * frameWidth() + bar;
}

int ListBox::entryRoom() const
{
    // The style keeps this margin on either side of an item's text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return viewport()->width() - 2 * spacing() - 2 * margin;
}

QFont ListBox::entryFont(int i) const
{
    const QListWidgetItem* it = item(i);
    if (!it)
        return font();
    const QVariant own = it->data(Qt::FontRole);
    const QFont f = own.isValid() ? own.value<QFont>() : font();
    if (wordWrap())
        return f;
    return fitEntryFont(f, it->text(), entryRoom());
}

void ListBox::wrapLongEntries()
{
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Laid out again when the room changes, e.g. as the scroll bar comes.
    setResizeMode(QListView::Adjust);
    setItemDelegate(new WrapAnywhereDelegate(this));
}

ListBox::ListBox(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Laid out again when the room changes, e.g. as the scroll bar comes.
    setResizeMode(QListView::Adjust);
    setItemDelegate(new FitEntriesDelegate(this));
    // Selection, not the finished click: keys and drags choose too, and a
    // click that chooses reports once.
    connect(this, &QListWidget::itemSelectionChanged, this, &ListBox::selectionChangedByUser);
}

void ListBox::selectionChangedByUser()
{
    if (m_inCode)
        return;
    const int i = ListIndex();
    if (i == m_chosen)
        return;
    m_chosen = i;
    if (i >= 0)
        emit Click();
}

QItemSelectionModel::SelectionFlags ListBox::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    const auto flags = QListWidget::selectionCommand(index, event);
    // Ctrl+click or Ctrl+Space on the chosen entry would leave none chosen
    // while the program still holds it.
    if (flags.testFlag(QItemSelectionModel::Deselect))
        return QItemSelectionModel::NoUpdate;
    if (flags.testFlag(QItemSelectionModel::Toggle) && selectionModel() && selectionModel()->isSelected(index))
        return QItemSelectionModel::NoUpdate;
    return flags;
}

QString ListBox::List(int i) const
{
    const QListWidgetItem* it = item(i);
    return it ? it->text() : QString();
}

void ListBox::AddItem(const QString& text) { addItem(text); }

void ListBox::Clear()
{
    m_inCode = true;
    clear();
    m_inCode = false;
    m_chosen = -1;
}

int ListBox::ListIndex() const
{
    const auto sel = selectedItems();
    return sel.isEmpty() ? -1 : row(sel.first());
}

void ListBox::setListIndex(int i)
{
    m_inCode = true;
    if (i < 0 || i >= count()) {
        clearSelection();
        setCurrentRow(-1);
        m_inCode = false;
        m_chosen = -1;
        return;
    }
    setCurrentRow(i);
    item(i)->setSelected(true);
    m_inCode = false;
    m_chosen = i;
    emit Click();
}

QString ListBox::Text() const
{
    const int i = ListIndex();
    return i < 0 ? QString() : List(i);
}

// ---- Shape ----------------------------------------------------------------

Shape::Shape(Kind kind, QWidget* parent) : QWidget(parent), m_kind(kind)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
}

void Shape::setFillColor(int32_t value)
{
    m_fill = value;
    update();
}

void Shape::setBorderColor(int32_t value)
{
    m_border = value;
    update();
}

void Shape::setFilled(bool filled)
{
    m_filled = filled;
    update();
}

void Shape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(colourFromValue(m_border), 2));
    p.setBrush(m_filled ? QBrush(colourFromValue(m_fill)) : Qt::NoBrush);
    const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
    if (m_kind == Circle) {
        const double d = std::min(r.width(), r.height());
        p.drawEllipse(QRectF(r.center().x() - d / 2, r.center().y() - d / 2, d, d));
    } else {
        p.drawRect(r);
    }
}

// ---- Message boxes --------------------------------------------------------

namespace {
MessageAnswerer g_answerer;
}

void setMessageAnswerer(MessageAnswerer answerer) { g_answerer = std::move(answerer); }

int MsgBox(const QString& text, int flags, const QString& title)
{
    if (g_answerer)
        return g_answerer({text, flags, title});

    QMessageBox box;
    box.setWindowTitle(title);
    box.setText(text);
    switch (flags & 0x70) {
    case vbCritical: box.setIcon(QMessageBox::Critical); break;
    case vbQuestion: box.setIcon(QMessageBox::Question); break;
    case vbExclamation: box.setIcon(QMessageBox::Warning); break;
    case vbInformation: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    struct B { QString text; int code; QMessageBox::ButtonRole role; };
    QList<B> buttons;
    switch (flags & 0x7) {
    case vbOKCancel: buttons = {{QStringLiteral("OK"), vbOK, QMessageBox::AcceptRole}, {QStringLiteral("Abbrechen"), vbCancel, QMessageBox::RejectRole}}; break;
    case vbYesNoCancel: buttons = {{QStringLiteral("Ja"), vbYes, QMessageBox::YesRole}, {QStringLiteral("Nein"), vbNo, QMessageBox::NoRole}, {QStringLiteral("Abbrechen"), vbCancel, QMessageBox::RejectRole}}; break;
    case vbYesNo: buttons = {{QStringLiteral("Ja"), vbYes, QMessageBox::YesRole}, {QStringLiteral("Nein"), vbNo, QMessageBox::NoRole}}; break;
    default: buttons = {{QStringLiteral("OK"), vbOK, QMessageBox::AcceptRole}}; break;
    }
    QList<QAbstractButton*> made;
    for (const B& b : buttons)
        made << box.addButton(b.text, b.role);
    const int def = (flags & vbDefaultButton3) ? 2 : (flags & vbDefaultButton2) ? 1 : 0;
    if (def < made.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(made[def]));
    prepareModal(&box);
    box.exec();
    const int idx = made.indexOf(box.clickedButton());
    if (idx < 0) // closed with Escape: Cancel where there is one, else the only button
        return (flags & 0x7) == vbYesNo ? vbNo : ((flags & 0x7) == vbOKOnly ? vbOK : vbCancel);
    return buttons[idx].code;
}

void fitChildFont(QTextEdit* box, double largest, double smallest)
{
    const QRect room = box->contentsRect();
    std::unique_ptr<QTextDocument> doc(box->document()->clone());
    doc->setTextWidth(room.width());
    double size = largest;
    for (; size > smallest; size -= 1) {
        doc->setDefaultFont(childFont(size, box->font().bold()));
        if (doc->size().height() <= room.height())
            break;
    }
    box->setFont(childFont(size, box->font().bold()));
}

QFont childFont(double pointSize, bool bold)
{
    QFont f(QStringLiteral("Comic Sans MS"));
    f.setFamilies({QStringLiteral("Comic Sans MS"), QStringLiteral("Comic Neue"), QStringLiteral("DejaVu Sans")});
    f.setPointSizeF(pointSize);
    f.setBold(bold);
    return f;
}

} // namespace zpb
