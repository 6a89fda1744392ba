/*
 * Gives Qt's accessibility layer a name for the label that follows its current text: constructing
 * a label makes sure a factory is registered, and the interface that factory returns works out the
 * name afresh on each query.
 */
#include "platform/ShownTextLabel.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

class ShownTextAccessible : public QAccessibleWidget
{
public:
    explicit ShownTextAccessible(QLabel *label)
        : QAccessibleWidget(label, QAccessible::StaticText)
    {
    }
    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        // The cast holds because the constructor accepts only a QLabel.
        const auto *label = static_cast<const QLabel *>(widget());
        if (!label->accessibleName().isEmpty())
            return label->accessibleName();
        return label->text().isEmpty() ? label->objectName() : label->text();
    }
};

// Qt's own factory answers for QLabel itself; ours is asked for the class
// names of the subclasses first.
QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *label = qobject_cast<ShownTextLabel *>(object))
        return new ShownTextAccessible(label);
    // Null tells Qt that this factory does not handle the object, so it goes on looking elsewhere.
    return nullptr;
}

void installFactory()
{
    // The initialiser runs for the first label constructed; later ones skip it.
    static const bool once = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(once);
}

} // namespace

ShownTextLabel::ShownTextLabel(QWidget *parent)
    : QLabel(parent)
{
    installFactory();
}

ShownTextLabel::ShownTextLabel(const QString &text, QWidget *parent)
    : QLabel(text, parent)
{
    installFactory();
}
