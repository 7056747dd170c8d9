#pragma once
// Texts between the core (UTF-8 in std::string) and Qt, and making named widgets.
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QString>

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

// A named edit with room for the given number of digits and the frame around them.
inline QLineEdit* DigitsEdit(QWidget* parent, const char* name, int digits) {
    auto* edit = Named(new QLineEdit(parent), name);
    edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QString(digits, QLatin1Char('0'))) + 16);
    return edit;
}

// A label for a text that holds a file path: it never widens its window; a text that does not
// fit loses its middle to "...", and the whole text is the tool tip.
class ElidedLabel final : public QLabel {
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr) : QLabel(parent) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        SetFullText(text);
    }
    void SetFullText(const QString& text) {
        full_ = text;
        setToolTip(text);
        Fit();
    }
    const QString& FullText() const { return full_; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        Fit();
    }

private:
    void Fit() { setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, qMax(contentsRect().width(), 40))); }
    QString full_;
};
