// The "SNMPv3 Profiles" window's records: its buttons applied to a list of profiles (save new,
// replace by name, refuse a profile that breaks a rule, delete and edit the selected row), and
// its passphrase boxes masked and left out when the window is written.
#include <gtest/gtest.h>

#include <cstring>

#include "snmp/profiles_window.h"
#include "ui/window_io.h"

namespace topo {
namespace {

SnmpProfile profile(const char* name, const char* pass) {
  SnmpProfile p;
  p.name = name;
  p.user = std::string("user-") + name;
  p.auth = SnmpAuth::Sha1;
  p.authPassphrase = pass;
  return p;
}

void type(Window& w, uint16_t id, const char* text) {
  auto* box = widgetDataAs<EditBoxData>(w, id);
  ASSERT_NE(box, nullptr);
  std::strncpy(box->text, text, sizeof box->text - 1);
}

void choose(Window& w, uint16_t id, int option) { widgetDataAs<OptionListData>(w, id)->selected = option; }
void select(Window& w, int row) { widgetDataAs<ListBoxData>(w, PROFILES_LIST)->selected = row; }

TEST(SnmpProfilesWindow, ButtonsOnTheList) {
  std::vector<SnmpProfile> profiles = {profile("a", "pass-of-a"), profile("b", "pass-of-b")};
  Window w;
  ASSERT_TRUE(buildSnmpProfilesWindow(w, profiles, SnmpProfile(), ""));
  SnmpProfile fields;
  bool changed = false;
  std::string message;

  // A new profile typed with its '@', SHA-256 and AES-128.
  type(w, PROFILES_NAME, "@core");
  type(w, PROFILES_USER, "ops");
  choose(w, PROFILES_AUTH, 3);
  type(w, PROFILES_AUTH_PASS, "short");
  choose(w, PROFILES_PRIV, 1);
  type(w, PROFILES_PRIV_PASS, "priv-passphrase");
  EXPECT_FALSE(applySnmpProfilesButton(w, PROFILES_SAVE, profiles, fields, changed, message));
  EXPECT_EQ(message, "Passphrases have at least 8 characters.");
  EXPECT_FALSE(changed);
  EXPECT_EQ(profiles.size(), 2u);

  type(w, PROFILES_AUTH_PASS, "auth-passphrase");
  EXPECT_TRUE(applySnmpProfilesButton(w, PROFILES_SAVE, profiles, fields, changed, message));
  EXPECT_TRUE(changed);
  EXPECT_EQ(message, "Profile @core saved.");
  ASSERT_EQ(profiles.size(), 3u);
  EXPECT_EQ(profiles[2].name, "core");
  EXPECT_EQ(profiles[2].auth, SnmpAuth::Sha256);
  EXPECT_EQ(profiles[2].priv, SnmpPriv::Aes128);
  EXPECT_EQ(profiles[2].authPassphrase, "auth-passphrase");

  // The same name again replaces it; without authentication no passphrase is kept.
  choose(w, PROFILES_AUTH, 0);
  choose(w, PROFILES_PRIV, 0);
  EXPECT_TRUE(applySnmpProfilesButton(w, PROFILES_SAVE, profiles, fields, changed, message));
  ASSERT_EQ(profiles.size(), 3u);
  EXPECT_EQ(profiles[2].auth, SnmpAuth::None);
  EXPECT_TRUE(profiles[2].authPassphrase.empty());
  EXPECT_TRUE(profiles[2].privPassphrase.empty());

  // EDIT and DELETE work on the selected row.
  EXPECT_FALSE(applySnmpProfilesButton(w, PROFILES_EDIT, profiles, fields, changed, message));
  EXPECT_EQ(message, "Select a profile first.");
  select(w, 1);
  EXPECT_TRUE(applySnmpProfilesButton(w, PROFILES_EDIT, profiles, fields, changed, message));
  EXPECT_FALSE(changed);
  EXPECT_EQ(fields.name, "b");
  EXPECT_EQ(fields.authPassphrase, "pass-of-b");
  EXPECT_TRUE(applySnmpProfilesButton(w, PROFILES_DELETE, profiles, fields, changed, message));
  EXPECT_TRUE(changed);
  EXPECT_EQ(message, "Profile @b deleted.");
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_EQ(profiles[1].name, "core");
  select(w, 5);
  EXPECT_FALSE(applySnmpProfilesButton(w, PROFILES_DELETE, profiles, fields, changed, message));
  EXPECT_EQ(profiles.size(), 2u);
}

TEST(SnmpProfilesWindow, PassphrasesAreMaskedAndNeverWritten) {
  SnmpProfile shown = profile("core", "secret-auth-pass");
  shown.priv = SnmpPriv::Aes128;
  shown.privPassphrase = "secret-priv-pass";
  Window w;
  ASSERT_TRUE(buildSnmpProfilesWindow(w, {shown}, shown, "note"));
  for (uint16_t id : {PROFILES_AUTH_PASS, PROFILES_PRIV_PASS})
    EXPECT_EQ(widgetDataAs<EditBoxData>(w, id)->masked, 1) << id;
  EXPECT_EQ(widgetDataAs<EditBoxData>(w, PROFILES_NAME)->masked, 0);
  EXPECT_EQ(readSnmpProfileFields(w).privPassphrase, "secret-priv-pass");
  ByteWriter out;
  writeWindow(out, w);
  const std::string bytes(out.data().begin(), out.data().end());
  EXPECT_NE(bytes.find("core"), std::string::npos);
  EXPECT_EQ(bytes.find("secret"), std::string::npos);
}

}  // namespace
}  // namespace topo
