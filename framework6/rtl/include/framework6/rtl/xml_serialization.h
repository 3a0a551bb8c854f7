// Objects read from XML (unit KuXmlSerialization): a tag tree built by one of
// the two parsers, read by the markup object input.
#pragma once
#include <string>
#include <vector>

#include "framework6/rtl/serialization.h"
#include "framework6/rtl/xml.h"

namespace fw6 {

class CXmlInput : public CMLObjectInput {
  DELPHI_CLASS(CXmlInput, CMLObjectInput)

 public:
  // Not owned; none: the default XML context.
  explicit CXmlInput(CMLContext* context = nullptr);
  ~CXmlInput() override;

  // The document parser when the platform has one, else the simple parser.
  void Load(const TStrings* lines);

  CXmlTag* RootTag() const { return root_.get(); }
  int ChildCount() const;
  CMLTag* ChildAt(int index) const;
  // Pushes the current tag and makes child `index` current; answers its name.
  std::string EnterChild(int index);
  void LeaveChild();

  // Moves to the child named after the object unless the reader already
  // chose the position (ReadObjectAt).
  void BeginObject(TObject* obj) override;
  void EndObject(TObject* obj) override;
  void ReadObjectAt(int mode, int index, TObject* obj) override;
  // Reads the root tag itself, whatever its name.
  void ReadRoot(int mode, TObject* obj);

 private:
  CMLContext* UsedContext() const;
  void StartTag(const std::string& name);
  void Attribute(const std::string& tagName, const std::string& name, const std::string& value);
  void EndTag();
  void PushTag();
  void PopTag();
  void ReadTag(int mode, CMLTag* tag, TObject* obj);

  CMLContext* context_;
  TOwned<CXmlTag> root_;
  int depth_ = 0;
  // The tags left behind by BeginObject, EnterChild and ReadObjectAt.
  std::vector<CMLTag*> tags_;
  std::vector<bool> switches_;
  bool findByName_ = true;
};

// With an empty name the root is read; otherwise the root's first child of
// that name (any case), else its first child; nothing without children.
void ReadObjectFromXml(TObject* obj, const std::string& name, const TStrings* lines);
void ReadObjectFromXmlText(TObject* obj, const std::string& name, const std::string& text);

}  // namespace fw6
