#pragma once
// A table declaration, made once per table: label, prefix, driver, fields with their
// types and sizes, keys with components and flags. The record struct carries the
// values; the layout binds each field to a member of it, and its `enum Key` numbers the keys
// in the order they are declared (`enum Key { KEYCODREG, KEYCODUCH };`).
//
//   static const platform::Layout& layout() {
//       static const platform::Layout L = platform::LayoutOf<otchet>("otchet", "OTC", platform::Driver::Dat)
//           .field("CODREG", &otchet::CODREG, platform::Byte)
//           .field("CODUCH", &otchet::CODUCH, platform::Long)
//           .field("CODTAB", &otchet::CODTAB, platform::Dec(5, 0))
//           .field("UNICODSTR", &otchet::UNICODSTR, platform::Short)
//           .field("DATA", &otchet::DATA, platform::Dec(15, 2))      // an array member
//           .key(otchet::KEYCODREG, "KEYCODREG", {"CODREG", "UNICODSTR"}, platform::Dup)
//           .key(otchet::KEYCODUCH, "KEYCODUCH", {"CODUCH", "UNICODSTR"})
//           .build();
//       return L;
//   }
//
// BYTE, SHORT and LONG members are `int`, so that a value out of the field's range is
// refused when written instead of wrapping silently in the struct.

#include "platform/Decimal.h"

#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {

enum class Driver { Dat, Tps };
inline QString defaultExtension(Driver d)
{
    return d == Driver::Dat ? QStringLiteral(".DAT") : QStringLiteral(".TPS");
}

enum class FieldType { Byte, Short, Long, Real, Decimal, String, Memo };

struct FieldType_
{
    FieldType type;
    int size = 0;   // DECIMAL digits, STRING/MEMO characters
    int places = 0; // DECIMAL fraction digits
};
inline constexpr FieldType_ Byte{FieldType::Byte};
inline constexpr FieldType_ Short{FieldType::Short};
inline constexpr FieldType_ Long{FieldType::Long};
inline constexpr FieldType_ Real{FieldType::Real};
constexpr FieldType_ Dec(int digits, int places)
{
    return {FieldType::Decimal, digits, places};
}
constexpr FieldType_ Str(int length)
{
    return {FieldType::String, length, 0};
}
constexpr FieldType_ Memo(int length)
{
    return {FieldType::Memo, length, 0};
}

enum KeyFlag : unsigned { Unique = 0, Dup = 1, Opt = 2, NoCase = 4, Primary = 8 };

// One field value, element by element; the storage layer converts it to and from columns.
struct FieldAccess
{
    std::function<std::int64_t(const void*, int)> getInt; // Byte, Short, Long
    std::function<void(void*, int, std::int64_t)> setInt;
    std::function<double(const void*, int)> getReal;
    std::function<void(void*, int, double)> setReal;
    std::function<Decimal(const void*, int)> getDecimal;
    std::function<void(void*, int, Decimal)> setDecimal;
    std::function<const QString&(const void*, int)> getString; // String, Memo
    std::function<void(void*, int, const QString&)> setString;
};

struct FieldDef
{
    QString name; // without the prefix: "CODUCH"
    FieldType_ type;
    int count = 1; // array elements (OTC:DATA1..DATA30 is one field of 30)
    FieldAccess access;
};

struct KeyDef
{
    QString name;            // "KEYCODUCH"
    std::vector<int> fields; // indexes into Layout::fields, in component order (scalars only)
    unsigned flags = Unique;
    bool dup() const { return flags & Dup; }
    bool opt() const { return flags & Opt; }
    bool nocase() const { return flags & NoCase; }
    bool primary() const { return flags & Primary; }
};

struct Layout
{
    QString label;  // "otchet"
    QString prefix; // "OTC"
    Driver driver = Driver::Dat;
    std::vector<FieldDef> fields;
    std::vector<KeyDef> keys;
    std::function<std::shared_ptr<void>()> makeRecord; // a default record of the struct

    int fieldIndex(const QString& name) const; // case-insensitive; -1 when absent
    // A text that changes whenever a field, type, size or key changes; stored in the file.
    QString signature() const;
};

template <class R> class LayoutOf
{
public:
    LayoutOf(const char* label, const char* prefix, Driver driver)
    {
        m_layout.label = QString::fromUtf8(label);
        m_layout.prefix = QString::fromUtf8(prefix);
        m_layout.driver = driver;
        m_layout.makeRecord = [] { return std::static_pointer_cast<void>(std::make_shared<R>()); };
    }

    LayoutOf& field(const char* name, int R::*m, FieldType_ t)
    {
        FieldAccess a;
        a.getInt = [m](const void* r, int) { return std::int64_t(static_cast<const R*>(r)->*m); };
        a.setInt = [m](void* r, int, std::int64_t v) { static_cast<R*>(r)->*m = int(v); };
        return add(name, t, 1, std::move(a));
    }
    template <std::size_t N> LayoutOf& field(const char* name, int (R::*m)[N], FieldType_ t)
    {
        FieldAccess a;
        a.getInt = [m](const void* r, int i) { return std::int64_t((static_cast<const R*>(r)->*m)[i]); };
        a.setInt = [m](void* r, int i, std::int64_t v) { (static_cast<R*>(r)->*m)[i] = int(v); };
        return add(name, t, int(N), std::move(a));
    }
    LayoutOf& field(const char* name, double R::*m, FieldType_ t)
    {
        FieldAccess a;
        a.getReal = [m](const void* r, int) { return static_cast<const R*>(r)->*m; };
        a.setReal = [m](void* r, int, double v) { static_cast<R*>(r)->*m = v; };
        return add(name, t, 1, std::move(a));
    }
    LayoutOf& field(const char* name, Decimal R::*m, FieldType_ t)
    {
        FieldAccess a;
        a.getDecimal = [m](const void* r, int) { return static_cast<const R*>(r)->*m; };
        a.setDecimal = [m](void* r, int, Decimal v) { static_cast<R*>(r)->*m = v; };
        return add(name, t, 1, std::move(a));
    }
    template <std::size_t N> LayoutOf& field(const char* name, Decimal (R::*m)[N], FieldType_ t)
    {
        FieldAccess a;
        a.getDecimal = [m](const void* r, int i) { return (static_cast<const R*>(r)->*m)[i]; };
        a.setDecimal = [m](void* r, int i, Decimal v) { (static_cast<R*>(r)->*m)[i] = v; };
        return add(name, t, int(N), std::move(a));
    }
    LayoutOf& field(const char* name, QString R::*m, FieldType_ t)
    {
        FieldAccess a;
        a.getString = [m](const void* r, int) -> const QString& { return static_cast<const R*>(r)->*m; };
        a.setString = [m](void* r, int, const QString& v) { static_cast<R*>(r)->*m = v; };
        return add(name, t, 1, std::move(a));
    }

    // A record struct with `enum Key` names each key by its number; the declaration checks
    // that the number is the key's place, so that a key put in between cannot renumber the
    // others unnoticed.
    template <class K, class Rec = R> // Rec: clang 14 would look for R::Key in every R
    requires std::is_same_v<K, typename Rec::Key> LayoutOf&
    key(K number, const char* name, std::initializer_list<const char*> components, unsigned flags = Unique)
    {
        if (int(number) != int(m_layout.keys.size()))
            throw std::logic_error(std::string("key ") + name + " of " + m_layout.label.toStdString() +
                                   " is numbered " + std::to_string(int(number)) +
                                   " in its enum but is key " + std::to_string(m_layout.keys.size()) +
                                   " of the declaration");
        return addKey(name, components, flags);
    }
    // A struct without `enum Key` names its keys only.
    LayoutOf& key(const char* name, std::initializer_list<const char*> components,
                  unsigned flags = Unique) requires(!requires { typename R::Key; })
    {
        return addKey(name, components, flags);
    }

    Layout build() { return std::move(m_layout); }

private:
    LayoutOf& addKey(const char* name, std::initializer_list<const char*> components, unsigned flags)
    {
        KeyDef k;
        k.name = QString::fromUtf8(name);
        k.flags = flags;
        for (const char* c : components) {
            const int i = m_layout.fieldIndex(QString::fromUtf8(c));
            if (i < 0 || m_layout.fields[i].count != 1)
                throw std::logic_error(std::string("key component is not a scalar field: ") + c);
            k.fields.push_back(i);
        }
        m_layout.keys.push_back(std::move(k));
        return *this;
    }
    LayoutOf& add(const char* name, FieldType_ t, int count, FieldAccess a)
    {
        m_layout.fields.push_back(FieldDef{QString::fromUtf8(name), t, count, std::move(a)});
        return *this;
    }
    Layout m_layout;
};

} // namespace platform
