// The platform's string lists: TStrings (lines with objects, name=value
// access, the text form with CR LF line ends) and TStringList (sorting,
// duplicates, case sensitivity).
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "delphi/platform_classes.h"

namespace delphi {

enum class TDuplicates { dupIgnore, dupAccept, dupError };

class TStrings : public TPersistent {
  DELPHI_CLASS(TStrings, TPersistent)

 public:
  virtual int Count() const = 0;
  virtual std::string Get(int index) const = 0;
  virtual void Put(int index, const std::string& s);
  virtual TObject* GetObject(int index) const;
  virtual void PutObject(int index, TObject* obj);
  virtual void Insert(int index, const std::string& s) = 0;
  virtual void InsertObject(int index, const std::string& s, TObject* obj);
  virtual int Add(const std::string& s);
  virtual int AddObject(const std::string& s, TObject* obj);
  virtual void Delete(int index) = 0;
  virtual void Clear() = 0;
  virtual int IndexOf(const std::string& s) const;
  int IndexOfName(const std::string& name) const;
  int IndexOfObject(const TObject* obj) const;

  std::string operator[](int index) const { return Get(index); }
  // The part before the first "=" of a line (empty when there is none).
  std::string Names(int index) const;
  std::string ValueFromIndex(int index) const;
  std::string Values(const std::string& name) const;
  // Sets, adds or (for an empty value) deletes the line of name.
  void SetValue(const std::string& name, const std::string& value);

  void BeginUpdate();
  void EndUpdate();
  int UpdateCount() const { return updateCount_; }

  // Each line followed by CR LF.
  virtual std::string GetTextStr() const;
  // Splits at CR LF, CR or LF; a last line break adds no empty line.
  virtual void SetTextStr(const std::string& text);
  std::string Text() const { return GetTextStr(); }
  void SetText(const std::string& text) { SetTextStr(text); }
  std::vector<std::string> ToVector() const;

  void AddStrings(const TStrings& other);
  void Assign(const TPersistent* source) override;

 protected:
  virtual void SetUpdateState(bool /*updating*/) {}
  virtual int CompareStrings(const std::string& a, const std::string& b) const;

 private:
  int updateCount_ = 0;
};

class TStringList : public TStrings {
  DELPHI_CLASS(TStringList, TStrings)

 public:
  int Count() const override { return int(items_.size()); }
  std::string Get(int index) const override;
  void Put(int index, const std::string& s) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* obj) override;
  void Insert(int index, const std::string& s) override;
  void InsertObject(int index, const std::string& s, TObject* obj) override;
  int Add(const std::string& s) override { return AddObject(s, nullptr); }
  int AddObject(const std::string& s, TObject* obj) override;
  void Delete(int index) override;
  void Clear() override;
  int IndexOf(const std::string& s) const override;
  void Exchange(int a, int b);

  // Binary search of a sorted list: true when found; index is where s is or
  // would be inserted.
  bool Find(const std::string& s, int& index) const;
  virtual void Sort();
  void CustomSort(const std::function<int(const TStringList&, int, int)>& compare);

  bool Sorted() const { return sorted_; }
  void SetSorted(bool sorted);
  TDuplicates Duplicates() const { return duplicates_; }
  void SetDuplicates(TDuplicates d) { duplicates_ = d; }
  bool CaseSensitive() const { return caseSensitive_; }
  void SetCaseSensitive(bool caseSensitive);

  std::function<void(TObject* sender)> OnChange;
  std::function<void(TObject* sender)> OnChanging;

 protected:
  int CompareStrings(const std::string& a, const std::string& b) const override;
  void SetUpdateState(bool updating) override;
  void Changed();
  void Changing();

 private:
  struct Item {
    std::string text;
    TObject* object = nullptr;
  };
  void CheckIndex(int index, bool allowEnd = false) const;
  void InsertItem(int index, const std::string& s, TObject* obj);

  std::vector<Item> items_;
  bool sorted_ = false;
  bool caseSensitive_ = false;
  TDuplicates duplicates_ = TDuplicates::dupIgnore;
  bool updating_ = false;
};

}  // namespace delphi
