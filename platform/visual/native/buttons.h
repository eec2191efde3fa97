#pragma once
// The buttons' native widgets (platform use only).
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>

class TButton;
class TCheckBox;
class TRadioButton;

// Check and radio buttons answer a click anywhere on them, not only on
// their box and text.
class WholeCheckBox : public QCheckBox {
protected:
  bool hitButton(const QPoint& p) const override { return rect().contains(p); }
};
class WholeRadioButton : public QRadioButton {
protected:
  bool hitButton(const QPoint& p) const override { return rect().contains(p); }
};

// Each button's own widget, made on first use.
QPushButton* PushButtonOf(const TButton* c);
QCheckBox* CheckBoxOf(const TCheckBox* c);
QRadioButton* RadioButtonOf(const TRadioButton* c);
