#pragma once
// The registry key of the current user, kept as a text file under
// $XDG_CONFIG_HOME (else ~/.config): "\Software\Vorlan\VERuriviz" is
// "Vorlan/VERuriviz.reg". Each value keeps its kind (a 32-bit integer, which
// booleans share, or a string). Every write is on disk when it returns,
// except between BeginUpdate and EndUpdate.
#include <map>
#include <memory>

#include "platform/runtime/system.h"

class TStrings;

class ERegistryException : public Exception {
  using Exception::Exception;
};

enum TRegDataType { rdUnknown, rdString, rdInteger };

class TRegistry {
public:
  TRegistry();
  ~TRegistry();

  // Opens a key below HKEY_CURRENT_USER; with CanCreate a missing key is created.
  bool OpenKey(const String& key, bool CanCreate);
  void CloseKey();
  bool KeyOpen() const { return store_ != nullptr; }

  bool ValueExists(const String& name) const;
  TRegDataType GetDataType(const String& name) const;
  // Reads of a missing value or one of another kind raise
  // "Invalid data type for '<name>'".
  int ReadInteger(const String& name) const;
  bool ReadBool(const String& name) const;  // any non-zero integer is true
  String ReadString(const String& name) const;
  // Writes raise ERegistryException when the file cannot be written.
  void WriteInteger(const String& name, int value);
  void WriteBool(const String& name, bool value);
  void WriteString(const String& name, const String& value);
  bool DeleteValue(const String& name);
  // The names of the key's values, as first written, in name order.
  void GetValueNames(TStrings* Names) const;

  // Between these the writes (of any registry object on the same key) are
  // kept and saved together by the last EndUpdate, which raises
  // ERegistryException when the file cannot be written; the values stay set.
  void BeginUpdate();
  void EndUpdate();

  // Set when the key's file was damaged at open (a line that cannot be read,
  // no end mark): the file was kept aside under another name, which the text
  // names, and the key opened with the values of the lines that could be read.
  const String& LoadProblem() const;

  // The file a key is kept in.
  static String FileOfKey(const String& key);

  // For a helper that sets up the program's settings before it starts,
  // without opening the key (a damaged file is neither moved aside nor
  // replaced; the program reports it when it opens the key).
  // One value of the key's file; false when the file is missing, not a whole
  // settings file, or has no such value.
  static bool ReadValueInFile(const String& key, const String& name, TRegDataType& kind, int& integer,
                              String& text);
  // Whether opening the key would take its file as it is: true for a
  // whole settings file or none; false for one the open would move aside.
  static bool FileCanBeOpened(const String& key);
  // Sets one string value in the key's file: its own line is replaced (or
  // added before the end mark) and every other byte of the file stays as it
  // is. A file that is not a whole settings file is left untouched: false,
  // with `why`. A missing file is made.
  static bool SetStringInFile(const String& key, const String& name, const String& value, String& why);

  struct Store;

private:
  std::shared_ptr<Store> store_;
};
