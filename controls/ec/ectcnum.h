#pragma once
// The grid's numeric cell: shows and edits numbers through numeric fields.
#include "controls/ec/ecnf.h"
#include "controls/ec/ectcbef.h"

class TEcTCCustomNumericField;

// The numeric field a numeric cell edits with: keys the grid wants go to
// the grid, and moving to the next field moves the grid's cell instead.
class TEcTCNumericFieldEdit : public TEcNumericField {
public:
  explicit TEcTCNumericFieldEdit(TComponent* AOwner) : TEcNumericField(AOwner) {}
  TEcTCCustomNumericField* CellOwner = nullptr;
  void Dispatch(TMessage& Message) override;

protected:
  void efMoveFocusToNextField() override;
  void efMoveFocusToPrevField() override;
};

class TEcTCCustomNumericField : public TEcTCBaseEntryField {
public:
  using TEcTCBaseEntryField::TEcTCBaseEntryField;
  TNumericDataType DataType() const;
  void SetDataType(TNumericDataType Value);
  String PictureMask() const;
  void SetPictureMask(const String& Value);

protected:
  TEcBaseEntryField* CreateEntryField(TComponent* AOwner) override;
};

class TEcTCNumericField : public TEcTCCustomNumericField {
public:
  using TEcTCCustomNumericField::TEcTCCustomNumericField;
};
