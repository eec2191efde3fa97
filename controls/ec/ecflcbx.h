#pragma once
// The combo box listing one folder's files that match a mask and chosen
// attributes, each with the icon of the program that opens it.
#include "controls/ec/eccombo.h"

enum TEcCbxFileAttribute { cbxReadOnly, cbxHidden, cbxSysFile, cbxArchive, cbxAnyFile };
using TEcCbxFileAttributes = TSet<TEcCbxFileAttribute>;

class TEcFileComboBox : public TEcBaseComboBox {
public:
  explicit TEcFileComboBox(TComponent* AOwner);

  TEcCbxFileAttributes Attributes() const { return attributes_; }
  void SetAttributes(TEcCbxFileAttributes Value);
  String Directory() const { return directory_; }
  void SetDirectory(const String& Value);
  String FileMask() const { return fileMask_; }
  void SetFileMask(const String& Value);
  bool ShowIcons() const { return showIcons_; }
  void SetShowIcons(bool Value);
  // Fills the list anew from the folder.
  void Populate();
  // Directory and Name joined (an empty directory is the current one).
  static String JoinPath(const String& Directory, const String& Name);

protected:
  void DrawItem(TCanvas* Canvas, int Index, TRect Rect, TOwnerDrawState State) override;
  void Loaded() override;

private:
  TEcCbxFileAttributes attributes_{cbxAnyFile};
  String directory_ = ".";
  String fileMask_ = "*.*";
  bool showIcons_ = true;
};
