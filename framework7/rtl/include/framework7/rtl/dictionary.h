// A dictionary from texts (case-insensitive) to 32-bit values, the store of
// the memory guard.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "delphi/platform_strings.h"
#include "framework7/rtl/platform_rtl.h"

namespace fw7 {

class CAbstractDictionary {
 public:
  using Value = std::intptr_t;
  virtual ~CAbstractDictionary() = default;

  virtual int Count() const = 0;
  virtual void Put(const std::string& key, Value value) = 0;
  // A key already present raises EListError.
  virtual void Add(const std::string& key, Value value) = 0;
  // A missing key raises CNoSuchElementException "Element '%s' not found.".
  virtual Value Remove(const std::string& key) = 0;
  virtual void RemoveValue(Value value) = 0;
  virtual void Clear() = 0;
  virtual bool ContainsKey(const std::string& key) const = 0;
  virtual bool TryGetValue(const std::string& key, Value& value) const = 0;
  virtual bool FindKey(Value value, std::string& key) const = 0;
  // Call the callback for each entry until it returns false.
  virtual void ForEachKey(const std::function<bool(const std::string& key)>& callback) const = 0;
  virtual void ForEachEntry(const std::function<bool(const std::string& key, Value value)>& callback) const = 0;

  bool RemoveIfPresent(const std::string& key, Value& value);
  // Adds each key with its value as the line's object.
  virtual void CopyTo(TStrings& strings) const;
  // One line per key, each ended by CR LF.
  virtual std::string GetText() const;
};

class CDefaultDictionary : public CAbstractDictionary {
 public:
  CDefaultDictionary();

  int Count() const override { return int(map_.size()); }
  void Put(const std::string& key, Value value) override { map_[key] = value; }
  void Add(const std::string& key, Value value) override;
  Value Remove(const std::string& key) override;
  void RemoveValue(Value value) override;
  void Clear() override { map_.clear(); }
  bool ContainsKey(const std::string& key) const override { return map_.count(key) != 0; }
  bool TryGetValue(const std::string& key, Value& value) const override;
  bool FindKey(Value value, std::string& key) const override;
  void ForEachKey(const std::function<bool(const std::string& key)>& callback) const override;
  void ForEachEntry(const std::function<bool(const std::string& key, Value value)>& callback) const override;

 private:
  struct KeyHash {
    std::size_t operator()(const std::string& key) const;
  };
  struct KeyEqual {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  std::unordered_map<std::string, Value, KeyHash, KeyEqual> map_;
};

}  // namespace fw7
