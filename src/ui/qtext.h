#pragma once
// Texts between the core (UTF-8 in std::string) and Qt, and making named widgets.
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QString>
#include <QStyle>
#include <QStyleOptionGroupBox>
#include <QToolTip>

#include <string>
#include <string_view>

inline QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
inline std::string S(const QString& text) { return text.toUtf8().toStdString(); }

// The widget with its object name set, so windows and tests find it by the name.
template <class T>
T* Named(T* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A label of fixed text for a field beside or below it.
inline QLabel* Caption(const char* text, QWidget* parent) { return new QLabel(QString::fromLatin1(text), parent); }

// A named edit with room for the given number of digits and the frame around them.
inline QLineEdit* DigitsEdit(QWidget* parent, const char* name, int digits) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 16);
    return edit;
}

// A one-line label for a text that may be long (a file path, a status or failure line): it
// never widens its window; a text that does not fit is shortened with "..." (in its middle by
// default, which keeps a path's file name; at its end for a status line, whose start says
// what happened), line breaks show as " - ", and the whole text is the tool tip. Text set or
// read through this class is the whole text; ShownText is what the label shows.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle)
        : QLabel(parent), mode_(mode) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        SetFullText(text);
    }
    void SetFullText(const QString& text) {
        full_ = text;
        QString tip = text;
        tip.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        setToolTip(tip);
        Fit();
    }
    // These hide QLabel's, so that no caller sets or reads a shortened text by mistake.
    void setText(const QString& text) { SetFullText(text); }
    void clear() { SetFullText(QString()); }
    QString text() const { return full_; }
    const QString& FullText() const { return full_; }
    QString ShownText() const { return QLabel::text(); }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Fit();
    }

private:
    void Fit() {
        QString line = full_;
        line.replace(QStringLiteral("\r\n"), QStringLiteral(" - "));
        line.replace(QLatin1Char('\n'), QStringLiteral(" - "));
        line.replace(QLatin1Char('\r'), QStringLiteral(" - "));
        QLabel::setText(fontMetrics().elidedText(line, mode_, qMax(contentsRect().width(), 40)));
    }
    Qt::TextElideMode mode_;
    QString full_;
};

// A group box whose title may be long (a system's names and spectral types): the title never
// widens its window; one that does not fit is shortened at its end, and the whole title is the
// tool tip over the title. Title set or read through this class is the whole title; ShownTitle
// is what the box shows.
class ElidedTitleBox final : public QGroupBox {
public:
    explicit ElidedTitleBox(const QString& title, QWidget* parent = nullptr) : QGroupBox(parent) { setTitle(title); }
    // These hide QGroupBox's, so that no caller sets or reads a shortened title by mistake.
    void setTitle(const QString& title) {
        full_ = title;
        Fit();
    }
    QString title() const { return full_; }
    QString ShownTitle() const { return QGroupBox::title(); }
    // What the contents need: the title takes whatever width the box is given.
    QSize minimumSizeHint() const override { return QWidget::minimumSizeHint(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void Fit() {
        // The room the box gives a title: its width less what the style adds around one, as
        // QGroupBox measures its own minimum.
        QStyleOptionGroupBox option;
        initStyleOption(&option);
        const QFontMetrics metrics = fontMetrics();
        const int around =
            style()->sizeFromContents(QStyle::CT_GroupBox, &option, QSize(1, metrics.height()), this).width() - 1;
        const int room = qMax(width() - around - metrics.horizontalAdvance(QLatin1Char(' ')), 0);
        const QString shown = metrics.elidedText(full_, Qt::ElideRight, room);
        if (shown != QGroupBox::title()) QGroupBox::setTitle(shown);
    }
    QString full_;
};

inline void ElidedTitleBox::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    Fit();
}

inline bool ElidedTitleBox::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip) return QGroupBox::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    QStyleOptionGroupBox option;
    initStyleOption(&option);
    const QRect label = style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, this);
    if (ShownTitle() != full_ && label.contains(help->pos())) {
        QToolTip::showText(help->globalPos(), full_, this, label);
    } else {
        // Over the fields the box holds, a tip of the title would only be in the way.
        QToolTip::hideText();
    }
    return true;
}
