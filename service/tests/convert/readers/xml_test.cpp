/*
 * Checks which entity references resolve_entity_refs replaces in XML text, comparing whole
 * strings. HTML names and entities declared with a plain value become text, undefined and external
 * ones vanish, and predefined and numeric ones stay as written.
 */
#include <gtest/gtest.h>

#include "convert/readers/xml_tree.hpp"

namespace sonvera::convert::detail::xml {
namespace {

TEST(EntityRefs, ResolvedFromInsideTheDocumentOnly) {
  struct Case {
    const char* name;
    std::string xml;
    std::string want;
  };
  // A declared value that itself holds a reference is not expanded further: a stands for "&b;", so
  // "&a;" leaves nothing, although b is declared.
  const Case cases[] = {
      {"undefined", "<p>Start &x; end</p>", "<p>Start  end</p>"},
      {"html and predefined", "<p>A&nbsp;B &mdash; C &amp; D &#65;</p>",
       "<p>A\xC2\xA0"
       "B \xE2\x80\x94 C &amp; D &#65;</p>"},
      {"declared", "<!DOCTYPE r [<!ENTITY co \"Acme\">]><r>&co; ok</r>",
       "<!DOCTYPE r [<!ENTITY co \"Acme\">]><r>Acme ok</r>"},
      {"external", "<!DOCTYPE r [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]><r>a &ext; b</r>",
       "<!DOCTYPE r [<!ENTITY ext SYSTEM \"file:///etc/hostname\">]><r>a  b</r>"},
      {"not nested", "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"x\">]><r>&a;</r>",
       "<!DOCTYPE r [<!ENTITY a \"&b;\"><!ENTITY b \"x\">]><r></r>"},
      {"comments and cdata", "<r><!-- &x; --><![CDATA[&y;]]>AT&T</r>",
       "<r><!-- &x; --><![CDATA[&y;]]>AT&T</r>"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolve_entity_refs(c.xml, {}), c.want) << c.name;
}

}  // namespace
}  // namespace sonvera::convert::detail::xml
