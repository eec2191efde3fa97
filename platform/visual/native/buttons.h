#pragma once
// The buttons' native widgets (platform use only).
#include <QCheckBox>
#include <QRadioButton>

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
