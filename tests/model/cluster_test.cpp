/*
 * Tests the cluster list and its clusters against a fake directory that owns the star systems and
 * finds them by key. Membership is kept on both sides: the cluster holds the system's key and the
 * system records the cluster's name. Links need a cluster that already has members, and a
 * candidate close enough to one of them. The tests cover reports, distances, name rules, deletion,
 * and systems freed without the clusters being told. FakeList counts its lookups, so a test can
 * prove that a call made no lookup.
 */
#include "cluster.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "catalogue.h"
#include "constellation.h"
#include "estimatormaker.h"
#include "newlocation.h"
#include "starsystem.h"
#include "test_support.h"
#include "zb_errors.h"

namespace {

using zb::ClusterData;
using zb::ClusterList;
using zb::StarSystem;
using zb::SystemKey;

// The star list's part that clusters need: systems found by key; a freed system's key is
// never given again.
class FakeList : public zb::SystemDirectory {
public:
    // A system with one star of the spectral type at RA/Dec (J2000) and parallax (mas).
    StarSystem& Add(const std::string& name, const char* ra, const char* dec, double parallax,
                    const std::string& spectralType = "M0V") {
        // lastId_ starts at 1, so the first Add gives ID 3 and key 102, the next ID 4 and key 103.
        // AddSun draws its key from the same counter, so keys stay distinct even though the Sun's
        // ID is fixed.
        auto system = std::make_unique<StarSystem>(++lastId_ + 1, false);
        system->SetKey(SystemKey{lastId_ + 100});
        EXPECT_TRUE(system->SetMainName(name));
        EXPECT_TRUE(system->GetLocation()->SetRADecText(zb::Epoch::J2000, ra, dec));
        EXPECT_TRUE(system->GetLocation()->SetParallax(parallax, 0.0));
        system->GetStar(1)->SetSpectralType(spectralType);
        systems_.push_back(std::move(system));
        return *systems_.back();
    }
    StarSystem& AddSun() {
        auto sun = std::make_unique<StarSystem>(StarSystem::kSunID, false);
        sun->SetKey(SystemKey{++lastId_ + 100});
        EXPECT_TRUE(sun->SetMainName("Sol"));
        systems_.push_back(std::move(sun));
        return *systems_.back();
    }
    // Frees the system without telling any cluster.
    void Free(SystemKey key) {
        // Destroying the unique_ptr leaves any cluster still holding the key. Later SystemFor
        // calls for that key return nullptr, which is the case the freed-system test checks.
        std::erase_if(systems_, [&](const auto& s) { return s->Key() == key; });
    }
    void FreeAll() { systems_.clear(); }

    // This is a linear search. Every call is counted, misses included.
    StarSystem* SystemFor(SystemKey key) override {
        ++lookUps_;
        for (auto& s : systems_) {
            if (s->Key() == key) return s.get();
        }
        return nullptr;
    }
    // Systems are visited in the order they were added.
    void ForEachSystem(const std::function<void(StarSystem&)>& visit) override {
        for (auto& s : systems_) visit(*s);
    }
    int lookUps_ = 0;

private:
    std::vector<std::unique_ptr<StarSystem>> systems_;
    // The counter only grows, so a freed system's key is never handed out again.
    std::uint64_t lastId_ = 1;
};

class ClusterTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // What start-up does for components: their estimators and the constellation table.
        zbtest::InstallComponentTables();
    }

    // Three members on the x, y and z axes of the J2000 equatorial frame at 10, 4 and 2.5 pc.
    // With 1 pc = 3.26156 ly (IAU), worked by hand: distances from the Sun 32.6156, 13.0462
    // and 8.1539 ly; pairwise 3.26156 x sqrt(10^2 + 4^2) = 35.128 (the largest),
    // 3.26156 x sqrt(10^2 + 2.5^2) = 33.620, 3.26156 x sqrt(4^2 + 2.5^2) = 15.385.
    void MakeUrsa() {
        // AddCluster returns the new cluster count, so count minus 1 is the index of the cluster
        // just added. The three names are distinct, so none is refused.
        ursa_ = &list_.At(list_.AddCluster("Ursa Major") - 1);
        hyades_ = &list_.At(list_.AddCluster("Hyades") - 1);
        pleiades_ = &list_.At(list_.AddCluster("Pleiades") - 1);
        alpha_ = &sys_.Add("Alpha", "00 00 00.000", "+00 00 00.00", 100.0, "A0V");
        // The brown dwarf makes 4 bodies in 3 systems for the report. Its T8 type adds nothing to
        // the spectral class line.
        alpha_->AddBrownDwarf().SetSpectralType("T8");
        beta_ = &sys_.Add("Beta", "06 00 00.000", "+00 00 00.00", 250.0, "DA2");
        gamma_ = &sys_.Add("Gamma", "00 00 00.000", "+90 00 00.00", 400.0, "G2V");
        ASSERT_TRUE(ursa_->AddMember(*alpha_));
        ASSERT_TRUE(ursa_->AddMember(*beta_));
        ASSERT_TRUE(ursa_->AddMember(*gamma_));
        // Beta is also put in the Hyades, so it is the one system Ursa Major shares with another
        // cluster.
        ASSERT_TRUE(hyades_->AddMember(*beta_));
    }

    FakeList sys_;
    ClusterList list_;
    ClusterData* ursa_ = nullptr;
    ClusterData* hyades_ = nullptr;
    ClusterData* pleiades_ = nullptr;
    StarSystem* alpha_ = nullptr;
    StarSystem* beta_ = nullptr;
    StarSystem* gamma_ = nullptr;
};

// The fourth line of a report: the spectral classes.
std::string ClassLine(const std::string& report) {
    std::size_t at = 0;
    // Each find moves just past one CR LF, so after three passes the position is at the start of
    // the fourth line. The substr then stops at the next CR LF.
    for (int i = 0; i < 3; ++i) at = report.find("\r\n", at) + 2;
    return report.substr(at, report.find("\r\n", at) - at);
}

TEST_F(ClusterTest, EmptyClusterReport) {
    // The second cluster is there to show that a cluster with no links adds nothing under Linked
    // Systems.
    list_.AddCluster("Empty");
    list_.AddCluster("Other");
    // With no members, the minimum prints as 999999.00 and the maximum as 0.00. The empty class
    // line sits between two CR LF.
    EXPECT_EQ(list_.ReportText(0, sys_),
              "Empty\r\n"
              "Systems: \r\n"
              "0 Systems, 0 Stars/Brown Dwarfs.\r\n"
              "\r\n\r\n"
              "0 Systems shared with other clusters.\r\n"
              "Minimum Distance: 999999.00 LY\r\n"
              "Maximum Distance:  0.00 LY\r\n"
              "Maximum intra-cluster distance:  0.00 LY\r\n"
              "\r\nLinked Systems:\r\n"
              "\r\n");
}

TEST_F(ClusterTest, FullReportListsLinkedSystemsUnderEachOtherCluster) {
    MakeUrsa();
    // On the x axis near Alpha (32.6156 ly): 3.26156 x 1000/110 = 29.6506 (2.97 ly from
    // Alpha), x 1000/90 = 36.2396 (3.62), x 1000/105 = 31.0625 (1.55).
    StarSystem& delta = sys_.Add("Delta", "00 00 00.000", "+00 00 00.00", 110.0);
    StarSystem& epsilon = sys_.Add("Epsilon", "00 00 00.000", "+00 00 00.00", 90.0);
    StarSystem& zeta = sys_.Add("Zeta", "00 00 00.000", "+00 00 00.00", 105.0);
    ASSERT_TRUE(hyades_->AddMember(delta));
    ASSERT_TRUE(pleiades_->AddMember(delta));
    ASSERT_TRUE(pleiades_->AddMember(zeta));
    // All three lie within 5 ly of Alpha, per the figures above. Epsilon belongs to no cluster, so
    // it is listed under "(No Cluster)". Delta is in both the Hyades and the Pleiades, so it is
    // listed under each.
    for (StarSystem* s : {&delta, &epsilon, &zeta}) EXPECT_TRUE(ursa_->AddLinked(sys_, *s, 5.0, -1));

    // Distances are padded to five characters, so 8.15 (Gamma) gets a leading space and 32.62
    // (Alpha) does not. 35.13 is the Alpha to Beta span, and the shared system is Beta.
    EXPECT_EQ(list_.ReportText(0, sys_),
              "Ursa Major\r\n"
              "Systems: Alpha, Beta, Gamma\r\n"
              "3 Systems, 4 Stars/Brown Dwarfs.\r\n"
              "2 A type stars, 1 G type star\r\n"
              "\r\n"
              "1 Systems shared with other clusters.\r\n"
              "Minimum Distance:  8.15 LY\r\n"
              "Maximum Distance: 32.62 LY\r\n"
              "Maximum intra-cluster distance: 35.13 LY\r\n"
              "\r\nLinked Systems:\r\n"
              "Hyades : Delta\r\n"
              "Pleiades : Delta, Zeta\r\n"
              "\r\n"
              "(No Cluster) : Epsilon");
}

TEST_F(ClusterTest, ReportNumbersDoNotDependOnTheLocale) {
    MakeUrsa();
    // The report is made under the current locale before the comma locale takes effect, so the two
    // texts can be compared.
    const std::string report = list_.ReportText(0, sys_);
    zbtest::DecimalCommaLocale comma;
    if (!comma.Available()) GTEST_SKIP() << "no decimal-comma locale on this machine";
    EXPECT_EQ(list_.ReportText(0, sys_), report);
    // This confirms the distances use a decimal point.
    EXPECT_NE(report.find("Maximum Distance: 32.62 LY"), std::string::npos);
}

TEST_F(ClusterTest, SpectralClassLine) {
    struct Case {
        std::vector<std::string> types;
        std::string line;
    };
    // Classes come out in A, F, G, K order whatever the input order. M types never appear, so an
    // all-M cluster gives an empty line.
    const Case cases[] = {
        {{"A0V", "DA2", "G2V"}, "2 A type stars, 1 G type star"},  // a white dwarf's type holds "A"
        {{"F5V"}, "1 F type star"},
        {{"K1V", "K2V", "M3V"}, "2 K type stars"},
        {{"M4V"}, ""},
        {{"K0V", "G8III", "F0IV", "A1V"}, "1 A type star, 1 F type star, 1 G type star, 1 K type star"},
        {{"g2v"}, ""},  // case matters
    };
    for (const Case& c : cases) {
        // A fresh directory and cluster list per case keep the counts from carrying over.
        FakeList systems;
        ClusterList list;
        list.AddCluster("C");
        for (const std::string& type : c.types) {
            ASSERT_TRUE(list.At(0).AddMember(systems.Add("S", "01 00 00.000", "+10 00 00.00", 100.0, type)));
        }
        EXPECT_EQ(ClassLine(list.ReportText(0, systems)), c.line) << c.types.front();
        // An empty class string matches no star.
        EXPECT_EQ(list.At(0).CountSpectralClass(systems, ""), 0);
    }
}

TEST_F(ClusterTest, AddLinkedRefusesMembersAndSystemsLinkedAlready) {
    MakeUrsa();
    StarSystem& delta = sys_.Add("Delta", "00 00 00.000", "+00 00 00.00", 110.0);
    // Beta is already a member, so even a 1000 ly limit does not link it.
    EXPECT_FALSE(ursa_->AddLinked(sys_, *beta_, 1000.0, -1));
    EXPECT_EQ(ursa_->LinkedCount(), 0);
    ASSERT_TRUE(ursa_->AddLinked(sys_, delta, 5.0, -1));
    // A system already linked is refused the second time, so Linked holds Delta once.
    EXPECT_FALSE(ursa_->AddLinked(sys_, delta, 5.0, -1));
    EXPECT_EQ(ursa_->Linked(), std::vector<SystemKey>{delta.Key()});
    EXPECT_EQ(ursa_->MemberCount(), 3);
    // Linking never makes a system record the name.
    EXPECT_FALSE(delta.InCluster("Ursa Major"));
    EXPECT_EQ(delta.ClusterCount(), 0);
}

TEST_F(ClusterTest, AddLinkedNeedsSomeMemberWithinTheDistance) {
    MakeUrsa();
    // 3.26156 x 1000/120 = 27.18 ly on the x axis: 5.44 ly from Alpha, farther from the others.
    StarSystem& far = sys_.Add("Far", "00 00 00.000", "+00 00 00.00", 120.0);
    // 32.6156 minus 27.18 is about 5.44 ly to the nearest member. A 5.0 limit refuses the link and
    // 5.5 accepts it.
    EXPECT_FALSE(ursa_->AddLinked(sys_, far, 5.0, -1));
    EXPECT_EQ(ursa_->LinkedCount(), 0);
    EXPECT_TRUE(ursa_->AddLinked(sys_, far, 5.5, -1));
    // No members: nothing is within reach.
    EXPECT_FALSE(pleiades_->AddLinked(sys_, *alpha_, 1e9, -1));
}

TEST_F(ClusterTest, WithinDistanceCountsTheSunAtTheOrigin) {
    // Gamma is 2.5 pc = 8.1539 ly from the Sun.
    struct Case {
        bool sunIsMember;
        double limit;
        bool linked;
    };
    // The Sun sits at the origin and Gamma is 8.1539 ly away. Whichever of them is the member, a
    // 9.0 limit links the other and 8.0 does not.
    for (const Case& c : {Case{true, 9.0, true}, Case{true, 8.0, false}, Case{false, 9.0, true}, Case{false, 8.0, false}}) {
        FakeList systems;
        ClusterList list;
        list.AddCluster("Local");
        StarSystem& sun = systems.AddSun();
        StarSystem& gamma = systems.Add("Gamma", "00 00 00.000", "+90 00 00.00", 400.0);
        StarSystem& member = c.sunIsMember ? sun : gamma;
        StarSystem& candidate = c.sunIsMember ? gamma : sun;
        ASSERT_TRUE(list.At(0).AddMember(member));
        EXPECT_EQ(list.At(0).AddLinked(systems, candidate, c.limit, -1), c.linked) << c.sunIsMember << " " << c.limit;
    }
    // Sun and a system: the range and the spread measure from the origin; the Sun counts 0.
    FakeList systems;
    ClusterList list;
    list.AddCluster("Local");
    ASSERT_TRUE(list.At(0).AddMember(systems.AddSun()));
    ASSERT_TRUE(list.At(0).AddMember(systems.Add("Gamma", "00 00 00.000", "+90 00 00.00", 400.0)));
    const auto [smallest, largest] = list.At(0).DistanceRange(systems);
    // The Sun's distance of 0 is the smallest.
    EXPECT_EQ(smallest, 0.0);
    EXPECT_NEAR(largest, 8.1539, 1e-3);
    EXPECT_NEAR(list.At(0).MaxInternalDistance(systems, -1), 8.1539, 1e-3);
    // No motion: the same at a given year.
    EXPECT_NEAR(list.At(0).MaxInternalDistance(systems, 2100), 8.1539, 1e-3);
}

TEST_F(ClusterTest, MembershipIsRecordedByTheSystem) {
    MakeUrsa();
    EXPECT_TRUE(ursa_->IsMember(*alpha_));
    EXPECT_TRUE(alpha_->InCluster("Ursa Major"));
    EXPECT_FALSE(ursa_->AddMember(*alpha_));  // already records it
    EXPECT_EQ(ursa_->MemberCount(), 3);
    EXPECT_EQ(alpha_->ClusterCount(), 1);
    // Names compare without regard to case.
    StarSystem& delta = sys_.Add("Delta", "00 00 00.000", "+00 00 00.00", 110.0);
    // Delta records the name in another case and is not in Members. IsMember still says yes, and
    // AddMember refuses it.
    delta.AddCluster("URSA major");
    EXPECT_TRUE(ursa_->IsMember(delta));
    EXPECT_FALSE(ursa_->AddMember(delta));
    // Loading: only a system that records the name is taken.
    EXPECT_TRUE(ursa_->AddNamedMember(delta));
    EXPECT_FALSE(hyades_->AddNamedMember(delta));
    EXPECT_EQ(ursa_->Members(), (std::vector<SystemKey>{alpha_->Key(), beta_->Key(), gamma_->Key(), delta.Key()}));

    EXPECT_EQ(ursa_->SharedMemberCount(sys_), 1);  // Beta is in the Hyades too
}

TEST_F(ClusterTest, RemoveMemberForgetsTheNameAndKeepsOrder) {
    MakeUrsa();
    EXPECT_TRUE(ursa_->RemoveMember(*beta_));
    EXPECT_FALSE(beta_->InCluster("Ursa Major"));
    EXPECT_TRUE(beta_->InCluster("Hyades"));
    EXPECT_EQ(ursa_->Members(), (std::vector<SystemKey>{alpha_->Key(), gamma_->Key()}));
    EXPECT_FALSE(ursa_->RemoveMember(*beta_));
    // Recording the name without being in the members is a broken invariant.
    StarSystem& delta = sys_.Add("Delta", "00 00 00.000", "+00 00 00.00", 110.0);
    delta.AddCluster("Ursa Major");
    // The call throws and leaves the recorded name in place.
    EXPECT_THROW(ursa_->RemoveMember(delta), zb::AssertionFailure);
    EXPECT_TRUE(delta.InCluster("Ursa Major"));
}

TEST_F(ClusterTest, LoadingAddsEachSystemToTheClustersItNames) {
    // The three names become the list in this order, so Ursa Major is index 0 and Pleiades index
    // 2.
    list_.Replace({"Ursa Major", "Hyades", "Pleiades"});
    StarSystem& a = sys_.Add("A", "00 00 00.000", "+00 00 00.00", 100.0);
    a.AddCluster("Pleiades");
    a.AddCluster("Ursa Major");
    // A name with no matching cluster is skipped, so A joins 2 clusters, not 3.
    a.AddCluster("Gone");  // no such cluster
    StarSystem& b = sys_.Add("B", "00 00 00.000", "+00 00 00.00", 100.0);
    EXPECT_EQ(list_.AddSystemToNamedClusters(a), 2);
    EXPECT_EQ(list_.AddSystemToNamedClusters(b), 0);
    EXPECT_EQ(list_.At(0).Members(), std::vector<SystemKey>{a.Key()});
    EXPECT_EQ(list_.At(1).MemberCount(), 0);
    EXPECT_EQ(list_.At(2).Members(), std::vector<SystemKey>{a.Key()});
}

TEST_F(ClusterTest, RemoveSystemFromClustersLeavesMembersAndLinks) {
    MakeUrsa();
    StarSystem& delta = sys_.Add("Delta", "00 00 00.000", "+00 00 00.00", 110.0);
    ASSERT_TRUE(ursa_->AddLinked(sys_, delta, 5.0, -1));
    ASSERT_TRUE(pleiades_->AddMember(*beta_));
    ASSERT_TRUE(pleiades_->AddLinked(sys_, *gamma_, 100.0, -1));

    // Beta leaves all three clusters it was in, but the Pleiades' link to Gamma is untouched.
    // Removing Gamma later drops both its link and its Ursa Major membership.
    list_.RemoveSystemFromClusters(*beta_);
    EXPECT_EQ(beta_->ClusterCount(), 0);
    EXPECT_EQ(ursa_->Members(), (std::vector<SystemKey>{alpha_->Key(), gamma_->Key()}));
    EXPECT_EQ(hyades_->MemberCount(), 0);
    EXPECT_EQ(pleiades_->MemberCount(), 0);
    EXPECT_EQ(pleiades_->Linked(), std::vector<SystemKey>{gamma_->Key()});

    list_.RemoveSystemFromClusters(delta);
    EXPECT_EQ(ursa_->LinkedCount(), 0);
    list_.RemoveSystemFromClusters(*gamma_);
    EXPECT_EQ(pleiades_->LinkedCount(), 0);
    EXPECT_EQ(ursa_->Members(), std::vector<SystemKey>{alpha_->Key()});
}

TEST_F(ClusterTest, AFreedSystemIsNeverReached) {
    MakeUrsa();
    StarSystem& delta = sys_.Add("Delta", "00 00 00.000", "+00 00 00.00", 110.0);
    ASSERT_TRUE(ursa_->AddLinked(sys_, delta, 5.0, -1));
    const SystemKey alphaKey = alpha_->Key();
    // Freed behind the clusters' back: the keys stay until met, then go.
    sys_.Free(alphaKey);
    sys_.Free(delta.Key());
    // Building the report meets the missing keys and drops them, so afterwards Members and the
    // link list no longer hold them.
    const std::string report = list_.ReportText(0, sys_);
    EXPECT_EQ(report.substr(0, report.find("\r\n\r\n")),
              "Ursa Major\r\nSystems: Beta, Gamma\r\n2 Systems, 2 Stars/Brown Dwarfs.\r\n1 A type star, 1 G type star");
    EXPECT_EQ(report.substr(report.find("Linked Systems:")), "Linked Systems:\r\n\r\n");
    EXPECT_EQ(ursa_->Members(), (std::vector<SystemKey>{beta_->Key(), gamma_->Key()}));
    EXPECT_EQ(ursa_->LinkedCount(), 0);
    // Beta and Gamma only: 3.26156 x sqrt(4^2 + 2.5^2) = 15.385 ly.
    EXPECT_NEAR(ursa_->MaxInternalDistance(sys_, -1), 15.385, 1e-3);

    // The whole list released: names stay, nothing refers to a system.
    sys_.FreeAll();
    // ForgetSystems clears every member and link but keeps the names.
    list_.ForgetSystems();
    EXPECT_EQ(list_.ClusterNameList(), (zb::StringList{"Ursa Major", "Hyades", "Pleiades"}));
    for (int i = 0; i < list_.Count(); ++i) {
        EXPECT_EQ(list_.At(i).MemberCount(), 0);
        EXPECT_EQ(list_.At(i).LinkedCount(), 0);
    }
    // The count is reset so the next check proves that StarCount with no members looks nothing up.
    sys_.lookUps_ = 0;
    EXPECT_EQ(list_.At(0).StarCount(sys_), 0);
    EXPECT_EQ(sys_.lookUps_, 0);
}

TEST_F(ClusterTest, ClusterNamesAreUniqueWithoutRegardToCase) {
    // The returned value is the cluster count, 1 after the first addition.
    EXPECT_EQ(list_.AddCluster("Hyades"), 1);
    const ClusterData& first = list_.At(0);
    EXPECT_EQ(list_.AddCluster("Ursa Major"), 2);
    EXPECT_EQ(&first, &list_.At(0));  // a cluster reference outlives later additions
    // "HYADES" matches "Hyades" without regard to case, so the count stays 2.
    EXPECT_EQ(list_.AddCluster("HYADES"), 2);
    EXPECT_EQ(list_.AddCluster(""), 2);            // would not survive the header line
    EXPECT_EQ(list_.AddCluster("two\r\nlines"), 2);  // no system could record it
    EXPECT_TRUE(list_.ClusterNameExists("ursa major"));
    EXPECT_FALSE(list_.ClusterNameExists("Ursa"));
    EXPECT_EQ(list_.ClusterNameList(), (zb::StringList{"Hyades", "Ursa Major"}));
    ASSERT_NE(list_.Find("hyades"), nullptr);
    EXPECT_EQ(list_.Find("hyades")->Name(), "Hyades");
    EXPECT_EQ(list_.Find("Pleiades"), nullptr);
    // A load replaces the list in the file's order.
    list_.Replace({"Pleiades", "Hyades", "pleiades"});
    EXPECT_EQ(list_.ClusterNameList(), (zb::StringList{"Pleiades", "Hyades"}));
}

TEST_F(ClusterTest, DeletingAClusterMakesItsMembersForgetIt) {
    MakeUrsa();
    list_.DeleteCluster(0, sys_);
    EXPECT_EQ(list_.ClusterNameList(), (zb::StringList{"Hyades", "Pleiades"}));
    EXPECT_EQ(alpha_->ClusterCount(), 0);
    EXPECT_EQ(gamma_->ClusterCount(), 0);
    ASSERT_EQ(beta_->ClusterCount(), 1);
    EXPECT_TRUE(beta_->InCluster("Hyades"));
    // After the deletion only indexes 0 and 1 exist, so index 2 throws.
    EXPECT_THROW(list_.DeleteCluster(2, sys_), zb::AssertionFailure);
}

TEST_F(ClusterTest, MaximumLinkDistance) {
    // The limit starts at 0.
    EXPECT_EQ(list_.MaxLinkDistance(), 0.0);
    EXPECT_TRUE(list_.SetMaxLinkDistance(12.5));
    // Negative, infinite and NaN limits are refused, and 12.5 stays.
    EXPECT_FALSE(list_.SetMaxLinkDistance(-1.0));
    EXPECT_FALSE(list_.SetMaxLinkDistance(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(list_.SetMaxLinkDistance(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_EQ(list_.MaxLinkDistance(), 12.5);
}

TEST_F(ClusterTest, TheCatalogueOwnsTheClusters) {
    zb::Catalogue catalogue;
    EXPECT_EQ(catalogue.Clusters().Count(), 0);
    EXPECT_EQ(catalogue.Clusters().AddCluster("Hyades"), 1);
    // The const view reaches the same cluster list the non-const call added to.
    const zb::Catalogue& view = catalogue;
    EXPECT_EQ(view.Clusters().ClusterNameList(), zb::StringList{"Hyades"});
}

}  // namespace
