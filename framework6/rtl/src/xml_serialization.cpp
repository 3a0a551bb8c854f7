/*
 * Builds a tag tree from XML text and lets object reading walk it. Load wires a parser's callbacks
 * to StartTag, Attribute and EndTag. It chooses the document parser when the process-wide flag
 * allows and the simple parser otherwise. Reading moves a current-tag cursor and saves positions
 * on tags_, while BeginObject, EndObject and ReadTag also stack findByName_ on switches_. As a
 * result, the object read by ReadTag uses that tag itself, and nested objects look for a child tag
 * named after their class.
 */
#include "framework6/rtl/xml_serialization.h"

#include "delphi/text_utils.h"
#include "framework6/rtl/xml_document_parser.h"

namespace fw6 {

CXmlInput::CXmlInput(CMLContext* context)
    : CMLObjectInput(New<CXmlTag>(0)), context_(context), root_(static_cast<CXmlTag*>(Root())) {}

CXmlInput::~CXmlInput() = default;

CMLContext* CXmlInput::UsedContext() const { return context_ ? context_ : DefaultXmlContext(); }

void CXmlInput::Load(const TStrings* lines) {
  root_->Clear();
  SetCurrentTag(root_.get());
  depth_ = 0;
  tags_.clear();
  TOwned<CXmlParser> parser;
  if (IsXmlDocumentAvailable())
    parser.reset(New<CXmlDocumentParser>(nullptr));
  else
    parser.reset(New<CSimpleXmlParser>(nullptr));
  parser->Context = context_;
  parser->SetLines(lines);
  parser->OnStartTag = [this](CXmlParser*, const std::string& name, void*) { StartTag(name); };
  parser->OnAttribute = [this](CXmlParser*, const std::string& tag, const std::string& name,
                               const std::string& value) { Attribute(tag, name, value); };
  parser->OnEndTag = [this](CXmlParser*, const std::string&, void*) { EndTag(); };
  try {
    parser->Execute();
  } catch (...) {
    tags_.clear();
    SetCurrentTag(root_.get());
    throw;
  }
  // Success and failure both leave tags_ empty and the cursor on the root, ready for reading.
  tags_.clear();
  SetCurrentTag(root_.get());
}

void CXmlInput::StartTag(const std::string& name) {
  // The first element names the root itself and later ones become children. For <a><b/></a>, a
  // names the root at depth 1. b pushes the root and becomes its child at depth 2. b's end pops
  // back to the root, and a's end pops nothing.
  if (depth_ == 0 && root_->Name.empty() && root_->ChildCount() == 0) {
    root_->Name = name;
  } else {
    PushTag();
    CMLTag* child = CurrentTag()->AddChild();
    child->Name = name;
    SetCurrentTag(child);
  }
  ++depth_;
}

void CXmlInput::Attribute(const std::string& tagName, const std::string& name, const std::string& value) {
  // Element text arrives with an attribute name equal to the tag name, so it becomes the tag's
  // value.
  if (UsedContext()->CompareNames(name, tagName) == 0)
    CurrentTag()->Value = Variant(value);
  else
    CurrentTag()->AddAttribute(name, value, 0);
}

void CXmlInput::EndTag() {
  if (depth_ > 1) PopTag();
  --depth_;
}

void CXmlInput::PushTag() { tags_.push_back(CurrentTag()); }

void CXmlInput::PopTag() {
  SetCurrentTag(tags_.back());
  tags_.pop_back();
}

int CXmlInput::ChildCount() const { return CurrentTag() ? CurrentTag()->ChildCount() : 0; }

CMLTag* CXmlInput::ChildAt(int index) const { return CurrentTag()->Child(index); }

std::string CXmlInput::EnterChild(int index) {
  CMLTag* child = ChildAt(index);
  PushTag();
  SetCurrentTag(child);
  return child->Name;
}

void CXmlInput::LeaveChild() { PopTag(); }

// The first object after ReadTag only turns the flag on and stays on the tag ReadTag chose. Later
// nested objects push and move to the child named after their class, unless the current tag
// already has that name. If there is no such child, the cursor becomes null and ChildCount reports
// 0.
void CXmlInput::BeginObject(TObject* obj) {
  CMLObjectInput::BeginObject(obj);
  switches_.push_back(findByName_);
  if (!findByName_) {
    findByName_ = true;
    return;
  }
  PushTag();
  CMLTag* current = CurrentTag();
  if (current && UsedContext()->CompareNames(current->Name, obj->ClassName()) != 0) {
    const int at = current->IndexOfChild(obj->ClassName(), UsedContext()->CaseSensitive);
    SetCurrentTag(at >= 0 ? current->Child(at) : nullptr);
  }
}

void CXmlInput::EndObject(TObject* obj) {
  CMLObjectInput::EndObject(obj);
  if (switches_.empty()) return;
  findByName_ = switches_.back();
  switches_.pop_back();
  // Pops only when the matching BeginObject pushed, which is exactly when the restored flag is
  // true.
  if (findByName_) PopTag();
}

void CXmlInput::ReadObjectAt(int mode, int index, TObject* obj) { ReadTag(mode, ChildAt(index), obj); }

void CXmlInput::ReadRoot(int mode, TObject* obj) { ReadTag(mode, root_.get(), obj); }

void CXmlInput::ReadTag(int mode, CMLTag* tag, TObject* obj) {
  PushTag();
  SetCurrentTag(tag);
  switches_.push_back(findByName_);
  findByName_ = false;
  auto restore = [this] {
    findByName_ = switches_.back();
    switches_.pop_back();
    PopTag();
  };
  try {
    ReadObject(mode, obj);
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

void ReadObjectFromXml(TObject* obj, const std::string& name, const TStrings* lines) {
  TOwned<CXmlInput> input(New<CXmlInput>());
  input->Load(lines);
  // An empty name reads the root tag. Otherwise it reads the root's child of that name, compared
  // without case, and failing that its first child. A root with no children leaves obj untouched.
  if (name.empty()) return input->ReadRoot(0, obj);
  CXmlTag* root = input->RootTag();
  if (root->ChildCount() == 0) return;
  const int at = root->IndexOfChild(name, false);
  input->ReadObjectAt(0, at >= 0 ? at : 0, obj);
}

void ReadObjectFromXmlText(TObject* obj, const std::string& name, const std::string& text) {
  TOwned<CStringList> lines(New<CStringList>());
  lines->SetText(text);
  ReadObjectFromXml(obj, name, lines.get());
}

}  // namespace fw6
