#pragma once
// A label that assistive technology reads by the text it shows, whatever
// text the program puts there later; while it shows none, by its control
// name. An accessible name set on it explicitly still wins.
#include <QLabel>

class ShownTextLabel : public QLabel
{
    Q_OBJECT
public:
    explicit ShownTextLabel(QWidget *parent = nullptr);
    explicit ShownTextLabel(const QString &text, QWidget *parent = nullptr);
};
