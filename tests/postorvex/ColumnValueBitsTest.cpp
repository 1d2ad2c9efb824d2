// The comparison the fuzz round trips rest on: a difference it cannot see is a loss no round trip
// reports.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "RepTest.h"
#include "postorvex/columns/Column.h"
#include "postorvex/columns/ColumnValueBits.h"

namespace {

// Unit codes passed to the column factory. The GHz and MHz pair shows that the unit belongs to the
// compared text.
const int kNoUnit = 90;
const int kMHz = 112;
const int kGHz = 113;

typedef std::shared_ptr<Column> Col;

// Creates a column of the type code through the factory. A refused code is reported here, and the
// case loop's ASSERT stops before a null column is used.
Col Make(int type, int units = kNoUnit) {
  Col c(Column::CreateColumn(static_cast<val::ParameterType>(type), units));
  EXPECT_TRUE(c) << type;
  return c;
}

// The values a column of the kind holds.
template <class Kind>
using ValuesOf = std::remove_reference_t<decltype(std::declval<Kind&>().GetValues())>;

// Assigns the values straight through the kind's GetValues reference. The reference dynamic_cast
// throws std::bad_cast unless the type code creates that kind, so each code and kind must agree.
template <class Kind>
Col Of(int type, const ValuesOf<Kind>& values, int units = kNoUnit) {
  Col c = Make(type, units);
  dynamic_cast<Kind&>(*c).GetValues() = values;
  return c;
}

Col Doubles(const std::vector<double>& v, int units = kNoUnit) { return Of<DoubleColumn>(1, v, units); }
Col Complexes(const std::vector<AComplex<double>>& v) { return Of<ComplexColumn>(2, v); }
Col Arcs(const std::vector<ArcParam>& v) { return Of<ArcColumn>(3, v); }
Col Circles(const std::vector<CircleParam>& v) { return Of<CircleColumn>(4, v); }
Col Regions(const std::vector<RegionParam>& v) { return Of<RegionColumn>(5, v); }
Col Texts(const std::vector<AString>& v) { return Of<TextColumn>(9, v); }
Col Strings(const std::vector<AString>& v) { return Of<StringColumn>(10, v); }
Col Ints(const std::vector<int32_t>& v) { return Of<IntColumn>(13, v); }
Col Chars(const std::vector<char>& v) { return Of<CharColumn>(14, v); }

// An empty name gives the column none.
Col Enums(const AString& name, const std::vector<int32_t>& values) {
  Col c = Of<EnumColumn>(15, values);
  // The name is set only when non-empty, so Enums(L"", v) differs from Ints(v) only in being an
  // enumeration.
  if (!name.empty()) c->GetEnumColumn()->InitializeEnumName(name);
  return c;
}

template <class Kind>
Col Matrices(int type, const std::vector<typename Kind::Matrix>& values) {
  Col c = Make(type);
  // Appends one matrix per row, in order, so the row boundaries between matrices are part of what
  // is compared.
  for (const typename Kind::Matrix& m : values) dynamic_cast<Kind&>(*c).AppendMatrix(m);
  return c;
}

// memcpy copies the 64 bits into a double without breaking aliasing rules.
double FromBits(uint64_t bits) {
  double v = 0;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// The next double above v: the two differ in the last bit of the mantissa.
double Up(double v) { return std::nextafter(v, std::numeric_limits<double>::infinity()); }

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

struct Case {
  const char* why;
  Col a;
  Col b;
};

}  // namespace

// Every pair differs in one respect only, so an unequal text proves that respect is encoded. For
// example, "a"+"b c" and "a b"+"c" join to the same characters, and so do the matrix elements
// 1,2,3 and the region points split apart differently. These are told apart only if boundaries are
// marked.
TEST(ColumnValueBits, TellsApartColumnsThatDifferInOneThing) {
  const double third = 1.0 / 3;
  const Case cases[] = {
      {"a double and the next one", Doubles({0.1}), Doubles({Up(0.1)})},
      {"a large double and the next one", Doubles({1e300}), Doubles({Up(1e300)})},
      {"a double of 17 digits and the next one", Doubles({third}), Doubles({Up(third)})},
      {"zero and negative zero", Doubles({0.0}), Doubles({-0.0})},
      {"zero and the smallest subnormal", Doubles({0.0}), Doubles({Up(0.0)})},
      {"the two smallest subnormals", Doubles({Up(0.0)}), Doubles({Up(Up(0.0))})},
      {"infinities of both signs", Doubles({kInf}), Doubles({-kInf})},
      {"infinity and NaN", Doubles({kInf}), Doubles({kNaN})},
      {"the largest double and infinity", Doubles({std::numeric_limits<double>::max()}), Doubles({kInf})},
      {"doubles in another order", Doubles({1, 2}), Doubles({2, 1})},
      {"one double more", Doubles({1}), Doubles({1, 1})},
      {"the same doubles in another unit", Doubles({1}, kGHz), Doubles({1}, kMHz)},
      {"the real part's last bit", Complexes({{0.1, 2}}), Complexes({{Up(0.1), 2}})},
      {"the imaginary part's last bit", Complexes({{2, 0.1}}), Complexes({{2, Up(0.1)}})},
      {"the imaginary part's sign of zero", Complexes({{1, 0.0}}), Complexes({{1, -0.0}})},
      {"the parts swapped", Complexes({{1, 2}}), Complexes({{2, 1}})},
      {"a complex number and its real part", Complexes({{1, 0}}), Doubles({1})},
      {"integers", Ints({7}), Ints({8})},
      {"integers and an enumeration of their values", Ints({1, 2}), Enums(L"", {1, 2})},
      {"characters", Chars({'a'}), Chars({'b'})},
      {"characters above 127", Chars({static_cast<char>(200)}), Chars({static_cast<char>(201)})},
      {"enumeration values", Enums(L"E", {1}), Enums(L"E", {2})},
      {"an enumeration's name", Enums(L"E", {1}), Enums(L"F", {1})},
      {"an enumeration with a name and one without", Enums(L"E", {1}), Enums(L"", {1})},
      {"texts", Texts({L"a"}), Texts({L"b"})},
      {"texts split at another place", Texts({L"a", L"b c"}), Texts({L"a b", L"c"})},
      {"a text and an empty one", Texts({L"a", L""}), Texts({L"", L"a"})},
      {"an accent", Texts({L"\u00e9"}), Texts({L"e"})},
      {"strings", Strings({L"x"}), Strings({L"y"})},
      {"texts and strings alike", Texts({L"x"}), Strings({L"x"})},
      {"a matrix's shape", Matrices<DoubleMatrixColumn>(16, {{2, 1, {1, 2}}}),
       Matrices<DoubleMatrixColumn>(16, {{1, 2, {1, 2}}})},
      {"a matrix element's last bit", Matrices<DoubleMatrixColumn>(16, {{1, 2, {1, 0.1}}}),
       Matrices<DoubleMatrixColumn>(16, {{1, 2, {1, Up(0.1)}}})},
      {"a complex matrix element's imaginary part", Matrices<ComplexMatrixColumn>(17, {{1, 1, {{1, 0.1}}}}),
       Matrices<ComplexMatrixColumn>(17, {{1, 1, {{1, Up(0.1)}}}})},
      {"a complex matrix element's sign of zero", Matrices<ComplexMatrixColumn>(17, {{1, 1, {{0.0, 1}}}}),
       Matrices<ComplexMatrixColumn>(17, {{1, 1, {{-0.0, 1}}}})},
      {"elements split between matrices at another place",
       Matrices<DoubleMatrixColumn>(16, {{1, 1, {1}}, {1, 2, {2, 3}}}),
       Matrices<DoubleMatrixColumn>(16, {{1, 2, {1, 2}}, {1, 1, {3}}})},
      {"string matrix elements", Matrices<StringMatrixColumn>(18, {{1, 2, {L"a", L"b"}}}),
       Matrices<StringMatrixColumn>(18, {{1, 2, {L"b", L"a"}}})},
      {"an arc's centre", Arcs({{0.1, 0, 1, 0, 1}}), Arcs({{Up(0.1), 0, 1, 0, 1}})},
      {"an arc's end", Arcs({{0, 0, 1, 0, 0.1}}), Arcs({{0, 0, 1, 0, Up(0.1)}})},
      {"an arc's start, zero and negative zero", Arcs({{0, 0, 1, 0.0, 1}}), Arcs({{0, 0, 1, -0.0, 1}})},
      {"a circle's radius", Circles({{0, 0, 0.1}}), Circles({{0, 0, Up(0.1)}})},
      {"a circle's centre swapped", Circles({{1, 2, 3}}), Circles({{2, 1, 3}})},
      {"a region's point", Regions({{{{0, 0}, {1, 0.1}}}}), Regions({{{{0, 0}, {1, Up(0.1)}}}})},
      {"points split between regions at another place", Regions({{{{0, 0}}}, {{{1, 1}, {2, 2}}}}),
       Regions({{{{0, 0}, {1, 1}}}, {{{2, 2}}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(c.a && c.b);
    EXPECT_NE(postorvex::ColumnValueBits(*c.a), postorvex::ColumnValueBits(*c.b));
    // Neither column's text depends on anything but what it holds.
    std::unique_ptr<Column> clone(c.a->CloneColumn());
    // A clone gives the same text, so the result depends on contents and unit, not on which object
    // is passed.
    EXPECT_EQ(postorvex::ColumnValueBits(*c.a), postorvex::ColumnValueBits(*clone));
  }
  EXPECT_NO_SOFT_ASSERT();
}

// The values text spells every NaN one way, so a payload or sign of NaN need not survive a round
// trip and is not told apart.
TEST(ColumnValueBits, ComparesEveryNaNAlike) {
  // Each pattern is confirmed to be a NaN below before any case uses it, so the cases differ only
  // in which NaN they hold.
  const double payload = FromBits(0x7ff8000000000001ull);
  const double negative = FromBits(0xfff8000000000000ull);
  const double signalling = FromBits(0x7ff0000000000001ull);
  ASSERT_TRUE(std::isnan(payload) && std::isnan(negative) && std::isnan(signalling));
  // The arc case expects ArcParam::kInvalidValue to give the same text as an arc whose five fields
  // are all NaNs of differing bits.
  const Case cases[] = {
      {"a NaN with a payload", Doubles({kNaN}), Doubles({payload})},
      {"a negative NaN", Doubles({kNaN}), Doubles({negative})},
      {"a signalling NaN", Doubles({kNaN}), Doubles({signalling})},
      {"NaN parts of a complex number", Complexes({{kNaN, negative}}), Complexes({{payload, kNaN}})},
      {"NaN fields of an arc", Arcs({ArcParam::kInvalidValue}), Arcs({{payload, negative, kNaN, signalling, kNaN}})},
      {"a NaN matrix element", Matrices<DoubleMatrixColumn>(16, {{1, 1, {kNaN}}}),
       Matrices<DoubleMatrixColumn>(16, {{1, 1, {payload}}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_TRUE(c.a && c.b);
    // Every pair must give equal text, since only the NaN's bits differ.
    EXPECT_EQ(postorvex::ColumnValueBits(*c.a), postorvex::ColumnValueBits(*c.b));
  }
  // A NaN is still not a number that is held.
  EXPECT_NE(postorvex::ColumnValueBits(*Doubles({kNaN})), postorvex::ColumnValueBits(*Doubles({0.0})));
  // None of the columns built above may raise a soft assert.
  EXPECT_NO_SOFT_ASSERT();
}
