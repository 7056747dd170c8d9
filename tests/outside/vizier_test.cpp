// VizieR form bodies, result-table readers and fetches. Pages are built by hand in the layout
// the service uses: a "<h1>VizieR</h1>" heading, the catalogue title, then rows of class
// 'tuple-2' and 'tuple-1' in turn whose first cell links to the full record.
#include "vizier.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "test_support.h"
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "fluxtransform.h"
#include "zb_errors.h"

namespace {

using namespace std::chrono_literals;
using zb::Fixed4;
using zb::VizierFetchStatus;

// The UTF-8 bytes of the plus-minus sign, which the readers' text output puts between a value and
// its error.
const std::string kPlusMinus = "\xC2\xB1";

// ---- Encoding ---------------------------------------------------------------------------

TEST(VizierEncoding, ValuesCannotBreakOutOfTheirField) {
    struct Case {
        std::string value;
        std::string encoded;
    };
    const std::vector<Case> cases{
        {"a b", "a%20b"},
        {"+&=%#", "%2B%26%3D%25%23"},
        {"\xCE\xB1 Cen", "%CE%B1%20Cen"},  // UTF-8 of the Greek alpha: CE B1
        {"\"\\|`<>[]^{}", "%22%5C%7C%60%3C%3E%5B%5D%5E%7B%7D"},
        {"/:;?@", "%2F%3A%3B%3F%40"},
        {"\t\x7F\x01", "%09%7F%01"},
        {"AZaz09-._~,*!$'()", "AZaz09-._~,*!$'()"},  // left as they are
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // Every byte outside letters, digits and the marks kept in the second-to-last case becomes
        // %XX with upper-case hex. This is done byte by byte, so a two-byte UTF-8 letter becomes
        // two escapes. '+' and '&' are escaped too, so a value can never add a field or turn into
        // a space; the empty string stays empty.
        EXPECT_EQ(zb::EncodeURLElement(c.value), c.encoded);
    }
}

TEST(VizierEncoding, QueryPositionHasSixAndFiveDecimals) {
    struct Case {
        double ra;
        double dec;
        std::string text;
    };
    // Rounded by hand: 4.693364 to five decimals is 4.69336; -89.123456 is -89.12346.
    const std::vector<Case> cases{
        {269.452083, 4.693364, "269.452083%204.69336"},
        {0.5, -89.123456, "0.500000%20-89.12346"},
        {0.0, 0.0, "0.000000%200.00000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Right ascension gets six decimals and declination five, joined by an encoded space. So
        // 0.5 pads to 0.500000, a zero declination to 0.00000, and -89.123456 rounds to -89.12346.
        EXPECT_EQ(zb::FormatQueryPosition(c.ra, c.dec), c.text);
    }
}

TEST(VizierSettings, DefaultsUseHttps) {
    const zb::VizierSettings settings;
    // The default service address uses https.
    EXPECT_EQ(settings.serviceUrl, "https://vizier.cds.unistra.fr");
    // rfind at position 0 only checks that the portal store address begins with https, whatever
    // follows.
    EXPECT_EQ(settings.portalStoreUrl.rfind("https://", 0), 0u) << settings.portalStoreUrl;
}

// ---- Golden form bodies -----------------------------------------------------------------
// Written out from the service's own search forms, with each value encoded by hand; every
// value holds characters that must not act as form syntax.

TEST(VizierForms, BodiesAreTheServiceFormsWithEncodedValues) {
    struct Case {
        std::string name;
        std::string built;
        std::string expected;
    };
    // Some fields carry the built values. The APASS radius 0.2 becomes "-c.r=0.20", and its
    // "&-c.r=9" stays inside -c. The 2MASS '+' and '#' become %2B and %23. The Gaia DR2 and SDSS
    // ids keep their '&' and '=' escaped. The DR1 magnitudes form a "9.50 .. 10.25" range. The
    // DENIS position 123.4567891 rounds to 123.456789, and its radius is 15 arcsec.
    const std::vector<Case> cases{
        {"APASS", zb::BuildAPASSQuery("\xCE\xB1 Cen&-c.r=9", 0.2),
        "-to=4&-from=-3&-this=-3&%2F%2Fsource=II%2F336%2Fapass9&%2F%2Ftables=II%2F336%2Fapass9&-out.max=50&%2"
        "F%2FCDSportal=https%3A%2F%2Fcdsportal.u-strasbg.fr%2FStoreVizierData.html&-out.form=HTML+Table&-out."
        "add=_r&-out.add=_RAJ%2C_DEJ&%2F%2Foutaddvalue=default&-sort=_r&-oc.form=sexa&-nav=cat%3AII%2F336%26t"
        "ab%3A%7BII%2F336%2Fapass9%7D%26key%3Asource%3DII%2F336%2Fapass9%26HTTPPRM%3A%26-out.max%3D50%26-out."
        "form%3DHTML+Table%26-out.add%3D_r%26-out.add%3D_RAJ%2C_DEJ%26-sort%3D_r%26-oc.form%3Dsexa%26&-c=%CE%"
        "B1%20Cen%26-c.r%3D9&-c.eq=J2000&-c.r=0.20&-c.u=arcmin&-c.geom=r&-source=II%2F336%2Fapass9&-order=I&-"
        "out.orig=standard&-out=recno&recno=&-out=RAJ2000&RAJ2000=&-out=DEJ2000&DEJ2000=&e_RAJ2000=&e_DEJ2000"
        "=&-out=Field&Field=&-out=nobs&nobs=&-out=mobs&mobs=&-out=B-V&B-V=&-out=e_B-V&e_B-V=&-out=Vmag&Vmag=&"
        "-out=e_Vmag&e_Vmag=&u_e_Vmag=&-out=Bmag&Bmag=&-out=e_Bmag&e_Bmag=&u_e_Bmag=&-out=g%27mag&g%27mag=&-o"
        "ut=e_g%27mag&e_g%27mag=&u_e_g%27mag=&-out=r%27mag&r%27mag=&-out=e_r%27mag&e_r%27mag=&u_e_r%27mag=&-o"
        "ut=i%27mag&i%27mag=&-out=e_i%27mag&e_i%27mag=&u_e_i%27mag=&%2F%2Fnoneucd1p=on&-file=.&-meta.ucd=2&-m"
        "eta=1&-meta.foot=1&-usenav=1&-bmark=POST"},
        {"2MASS", zb::Build2MASSQuery("17574849+0441405#1"),
        "-to=4&-from=-2&-this=-2&%2F%2Fsource=II%2F246&%2F%2Ftables=II%2F246%2Fout&-out.max=50&%2F%2FCDSporta"
        "l=https%3A%2F%2Fcdsportal.u-strasbg.fr%2FStoreVizierData.html&-out.form=HTML+Table&%2F%2Foutaddvalue"
        "=default&-oc.form=sexa&-nav=cat%3AII%2F246%26tab%3A%7BII%2F246%2Fout%7D%26key%3Asource%3DII%2F246%26"
        "HTTPPRM%3A%26&-c=&-c.eq=J2000&-c.r=++2&-c.u=arcmin&-c.geom=r&-source=II%2F246%2Fout&-order=I&-out.or"
        "ig=standard&-out=RAJ2000&RAJ2000=&-out=DEJ2000&DEJ2000=&errMaj=&errMin=&errPA=&-out=2MASS&2MASS=1757"
        "4849%2B0441405%231&-out=Jmag&Jmag=&Jcmsig=&-out=e_Jmag&e_Jmag=&Jsnr=&-out=Hmag&Hmag=&Hcmsig=&-out=e_"
        "Hmag&e_Hmag=&Hsnr=&-out=Kmag&Kmag=&Kcmsig=&-out=e_Kmag&e_Kmag=&Ksnr=&-out=Qflg&Qflg=&Rflg=&Bflg=&-ou"
        "t=Cflg&Cflg=&Ndet=&prox=&pxPA=&pxCntr=&-out=Xflg&Xflg=&-out=Aflg&Aflg=&Cntr=&Hemis=&Date=&Scan=&GLON"
        "=&GLAT=&Xscan=&JD=&Jpsfchi=&Hpsfchi=&Kpsfchi=&Jstdap=&e_Jstdap=&Hstdap=&e_Hstdap=&Kstdap=&e_Kstdap=&"
        "edgeNS=&edgeEW=&edge=&dup=&use=&opt=&Dopt=&PAopt=&Bmag=&Rmag=&Nopt=&extKey=&scanKey=&coaddKey=&coadd"
        "=&-ignore=Opt%3D*&Opt=Opt&%2F%2Fnoneucd1p=on&-file=.&-meta.ucd=2&-meta=1&-meta.foot=1&-usenav=1&-bma"
        "rk=POST"},
        {"Gaia DR2", zb::BuildGaiaDR2Query("4472832130942575872&Plx=1"),
        "-to=4&-from=-3&-this=-3&%2F%2Fsource=I%2F345%2Fgaia2&%2F%2Ftables=I%2F345%2Fgaia2&-out.max=50&%2F%2F"
        "CDSportal=https%3A%2F%2Fcdsportal.u-strasbg.fr%2FStoreVizierData.html&-out.form=HTML+Table&%2F%2Fout"
        "addvalue=default&-oc.form=sexa&-nav=cat%3AI%2F345%26tab%3A%7BI%2F345%2Fgaia2%7D%26key%3Asource%3DI%2"
        "F345%2Fgaia2%26HTTPPRM%3A%26&-c=&-c.eq=J2000&-c.r=++2&-c.u=arcmin&-c.geom=r&-source=I%2F345%2Fgaia2&"
        "-order=I&-out.orig=standard&DR2Name=&-out=RA_ICRS&RA_ICRS=&e_RA_ICRS=&-out=DE_ICRS&DE_ICRS=&e_DE_ICR"
        "S=&SolID=&-out=Source&Source=4472832130942575872%26Plx%3D1&RandomI=&Epoch=&-out=Plx&Plx=&-out=e_Plx&"
        "e_Plx=&RPlx=&-out=pmRA&pmRA=&e_pmRA=&-out=pmDE&pmDE=&e_pmDE=&RADEcor=&RAPlxcor=&RApmRAcor=&RApmDEcor"
        "=&DEPlxcor=&DEpmRAcor=&DEpmDEcor=&PlxpmRAcor=&PlxpmDEcor=&pmRApmDEcor=&NAL=&NAC=&NgAL=&NbAL=&gofAL=&"
        "chi2AL=&epsi=&sepsi=&Solved=&APF=&WAL=&pscol=&e_pscol=&fvarpi=&MatchObsA=&Nper=&amax=&type=&MatchObs"
        "=&Dup=&o_Gmag=&FG=&e_FG=&RFG=&-out=Gmag&Gmag=&-out=e_Gmag&e_Gmag=&o_BPmag=&FBP=&e_FBP=&RFBP=&-out=BP"
        "mag&BPmag=&-out=e_BPmag&e_BPmag=&o_RPmag=&FRP=&e_FRP=&RFRP=&-out=RPmag&RPmag=&-out=e_RPmag&e_RPmag=&"
        "E%28BR%2FRP%29=&Mode=&BP-RP=&BP-G=&G-RP=&-out=RV&RV=&-out=e_RV&e_RV=&o_RV=&Tefftemp=&loggtemp=&%5BFe"
        "%2FH%5Dtemp=&Var=&GLON=&GLAT=&ELON=&ELAT=&fPriam=&Teff=&b_Teff=&B_Teff=&AG=&b_AG=&B_AG=&E%28BP-RP%29"
        "=&b_E%28BP-RP%29=&B_E%28BP-RP%29=&fFLAME=&Rad=&b_Rad=&B_Rad=&Lum=&b_Lum=&B_Lum=&RAJ2000=&e_RAJ2000=&"
        "DEJ2000=&e_DEJ2000=&%2F%2Fnoneucd1p=on&-file=.&-meta.ucd=2&-meta=1&-meta.foot=1&-usenav=1&-bmark=POS"
        "T"},
        // J, H, Ks 5.2440, 4.8306, 4.5240 to three decimals: 5.244, 4.831, 4.524.
        {"UCAC4", zb::BuildUCAC4Query(269.452083, -4.693364, 52440, 48306, 45240),
        "-to=4&-from=-2&-this=-2&%2F%2Fsource=ucac4&%2F%2Ftables=I%2F322A%2Fout&-out.max=50&%2F%2FCDSportal=h"
        "ttps%3A%2F%2Fcdsportal.u-strasbg.fr%2FStoreVizierData.html&-out.form=HTML+Table&-out.add=_r&-out.add"
        "=_RAJ%2C_DEJ&%2F%2Foutaddvalue=default&-sort=_r&-oc.form=sexa&-nav=cat%3AI%2F322A%26tab%3A%7BI%2F322"
        "A%2Fout%7D%26key%3Asource%3Ducac4%26HTTPPRM%3A%26%26%26-out.max%3D50%26-out.form%3DHTML+Table%26-out"
        ".add%3D_r%26-out.add%3D_RAJ%2C_DEJ%26-sort%3D_r%26-order%3DI%26-oc.form%3Dsexa%26-meta.foot%3D1%26-m"
        "eta%3D1%26-meta.ucd%3D2%26-c.eq%3DJ2000%26-c.r%3D++2%26-c.u%3Darcmin%26-c.geom%3Dr%26-usenav%3D1%26-"
        "bmark%3DPOST%26&-c=269.452083%20-4.69336&-c.eq=J2000&-c.r=++30&-c.u=arcsec&-c.geom=r&-source=I%2F322"
        "A%2Fout&-order=I&-out.orig=standard&-out=UCAC4&UCAC4=&-out=RAJ2000&RAJ2000=&e_RAJ2000=&-out=DEJ2000&"
        "DEJ2000=&e_DEJ2000=&-out=ePos&ePos=&EpRA=&EpDE=&f.mag=&a.mag=&e_a.mag=&of=&db=&Na=&Nu=&Nc=&pmRA=&e_p"
        "mRA=&pmDE=&e_pmDE=&MPOS1=&UCAC2=&Tycho-2=&2Mkey=&-out=Jmag&Jmag=5.244&e_Jmag=&q_Jmag=&-out=Hmag&Hmag"
        "=4.831&e_Hmag=&q_Hmag=&-out=Kmag&Kmag=4.524&e_Kmag=&q_Kmag=&Bmag=&e_Bmag=&f_Bmag=&Vmag=&e_Vmag=&f_Vm"
        "ag=&gmag=&e_gmag=&f_gmag=&rmag=&e_rmag=&f_rmag=&imag=&e_imag=&f_imag=&g=&c=&H=&A=&b=&h=&Z=&B=&L=&N=&"
        "S=&LEDA=&2MX=&%2F%2Fnoneucd1p=on&-file=.&-meta.ucd=2&-meta=1&-meta.foot=1&-usenav=1&-bmark=POST"},
        {"Gaia DR1", zb::BuildGaiaDR1Query(0.5, -89.123456, 9.5, 10.25),
        "-to=4&-from=-3&-this=-3&%2F%2Fsource=I%2F337%2Fgaia&%2F%2Ftables=I%2F337%2Fgaia&-out.max=50&%2F%2FCD"
        "Sportal=https%3A%2F%2Fcdsportal.u-strasbg.fr%2FStoreVizierData.html&-out.form=HTML+Table&-out.add=_r"
        "&-out.add=_RAJ%2C_DEJ&%2F%2Foutaddvalue=default&-sort=_r&-oc.form=sexa&-nav=cat%3AI%2F337%26tab%3A%7"
        "BI%2F337%2Fgaia%7D%26key%3Asource%3DI%2F337%2Fgaia%26HTTPPRM%3A%26-out.max%3D50%26-out.form%3DHTML+T"
        "able%26-out.add%3D_r%26-out.add%3D_RAJ%2C_DEJ%26-sort%3D_r%26-oc.form%3Dsexa%26&-c=0.500000%20-89.12"
        "346&-c.eq=J2000&-c.r=6&-c.u=arcsec&-c.geom=r&-source=I%2F337%2Fgaia&-order=I&-out.orig=standard&RA_I"
        "CRS=&e_RA_ICRS=&DE_ICRS=&e_DE_ICRS=&SolID=&-out=Source&Source=&RandomI=&Epoch=&Plx=&e_Plx=&pmRA=&e_p"
        "mRA=&pmDE=&e_pmDE=&RADEcor=&RAPlxcor=&RApmRAcor=&RApmDEcor=&DEPlxcor=&DEpmRAcor=&DEpmDEcor=&PlxpmRAc"
        "or=&PlxpmDEcor=&pmRApmDEcor=&NAL=&NAC=&NgAL=&NgAC=&NbAL=&NbAC=&DQ=&epsi=&sepsi=&APF=&ARF=&WAL=&WAC=&"
        "Apr=&MatchObs=&Dup=&sK1=&sK2=&sK3=&sK4=&mK1=&mK2=&mK3=&mK4=&o_%3CGmag%3E=&-out=%3CFG%3E&%3CFG%3E=&-o"
        "ut=e_%3CFG%3E&e_%3CFG%3E=&-out=%3CGmag%3E&%3CGmag%3E=9.50%20..%2010.25&Var=&GLON=&GLAT=&ELON=&ELAT=&"
        "%2F%2Fnoneucd1p=on&-file=.&-meta.ucd=2&-meta=1&-meta.foot=1&-usenav=1&-bmark=POST"},
        // J 8.00 and K 7.25, each 0.35 either side: 7.65 .. 8.35 and 6.90 .. 7.60.
        {"DENIS", zb::BuildDENISQuery(123.4567891, 45.0, 15, 8.0, 7.25),
        "-to=4&-from=-3&-this=-3&%2F%2Fsource=B%2Fdenis&%2F%2Ftables=B%2Fdenis%2Fdenis&-out.max=50&%2F%2FCDSp"
        "ortal=https%3A%2F%2Fcdsportal.u-strasbg.fr%2FStoreVizierData.html&-out.form=HTML+Table&-out.add=_r&-"
        "out.add=_RAJ%2C_DEJ&%2F%2Foutaddvalue=default&-sort=_r&-oc.form=sexa&-nav=cat%3AB%2Fdenis%26tab%3A%7"
        "BB%2Fdenis%2Fdenis%7D%26key%3Asource%3DB%2Fdenis%26HTTPPRM%3A%26-out.max%3D50%26-out.form%3DHTML+Tab"
        "le%26-out.add%3D_r%26-out.add%3D_RAJ%2C_DEJ%26-sort%3D_r%26-oc.form%3Dsexa%26&-c=123.456789%2045.000"
        "00&-c.eq=J2000&-c.r=15&-c.u=arcsec&-c.geom=r&-source=B%2Fdenis%2Fdenis&-order=I&-out.orig=standard&I"
        "mage=&Strip=&-out=RAJ2000&RAJ2000=&-out=DEJ2000&DEJ2000=&-out=Imag&Imag=&-out=e_Imag&e_Imag=&-out=Jm"
        "ag&Jmag=7.65%20..%208.35&-out=e_Jmag&e_Jmag=&-out=Kmag&Kmag=6.90%20..%207.60&-out=e_Kmag&e_Kmag=&Ima"
        "g5.5=&e_Imag5.5=&Jmag5.5=&e_Jmag5.5=&Kmag5.5=&e_Kmag5.5=&Imag4.5=&e_Imag4.5=&Jmag4.5=&e_Jmag4.5=&Kma"
        "g4.5=&e_Kmag4.5=&Imag3.5=&e_Imag3.5=&Jmag3.5=&e_Jmag3.5=&Kmag3.5=&e_Kmag3.5=&Imag3.5c=&e_Imag3.5c=&J"
        "mag3.5c=&e_Jmag3.5c=&Kmag3.5c=&e_Kmag3.5c=&Imag2.5c=&e_Imag2.5c=&Jmag2.5c=&e_Jmag2.5c=&Kmag2.5c=&e_K"
        "mag2.5c=&Imag1.5c=&e_Imag1.5c=&Jmag1.5c=&e_Jmag1.5c=&Kmag1.5c=&e_Kmag1.5c=&Rmag=&Bmag=&q_Imag=&q_Jma"
        "g=&q_Kmag=&Ipsf=&Jpsf=&Kpsf=&IMpsf=&JMpsf=&KMpsf=&Ix=&Iy=&Jx=&Jy=&Kx=&Ky=&A2RAdeg=&A2DEdeg=&A2Ep=&Di"
        "st=&ObsJD=&Iflg=&Jflg=&Kflg=&mult=&-ignore=Opt%3D*&Opt=Opt&-out=DENIS&DENIS=&%2F%2Fnoneucd1p=on&-fil"
        "e=.&-meta.ucd=2&-meta=1&-meta.foot=1&-usenav=1&-bmark=POST"},
        {"SDSS", zb::BuildSDSSQuery("1237648720693755918&-out=x"),
        "-to=4&-from=-3&-this=-3&%2F%2Fsource=V%2F139&%2F%2Ftables=V%2F139%2Fsdss9&-out.max=50&%2F%2FCDSporta"
        "l=https%3A%2F%2Fcdsportal.u-strasbg.fr%2FStoreVizierData.html&-out.form=HTML+Table&-out.add=_r%2C_RA"
        "J%2C_DEJ&%2F%2Foutaddvalue=default&-sort=_r&-oc.form=sexa&-nav=cat%3AV%2F139%26tab%3A%7BV%2F139%2Fsd"
        "ss9%7D%26key%3Asource%3DV%2F139%26HTTPPRM%3A%26-out.max%3D50%26-out.form%3DHTML+Table%26-out.add%3D_"
        "r%26-out.add%3D_RAJ%2C_DEJ%26-sort%3D_r%26-oc.form%3Dsexa%26&-c=&-c.eq=J2000&-c.r=++2&-c.u=arcmin&-c"
        ".geom=r&-source=V%2F139%2Fsdss9&-order=I&-out.orig=standard&mode=%3D1&-out=q_mode%2Ccl%2CSDSS9%2Cm_S"
        "DSS9%2CobjID&q_mode=&cl=&SDSS9=&m_SDSS9=&-ignore=Im%3D*&Im=Im&SDSS-ID=&objID=1237648720693755918%26-"
        "out%3Dx&Sp-ID=&SpObjID=&parentID=&flags=&Status=&RA_ICRS=&e_RA_ICRS=&DE_ICRS=&e_DE_ICRS=&ObsDate=&Q="
        "&umag=&e_umag=&gmag=&e_gmag=&rmag=&e_rmag=&imag=&e_imag=&zmag=&e_zmag=&zsp=&e_zsp=&f_zsp=&Vdisp=&e_V"
        "disp=&spInst=&spType=&spCl=&subClass=&spS%2FN=&uFlags=&us=&uc=&uDate=&u%27mag=&e_u%27mag=&upmag=&e_u"
        "pmag=&uPmag=&e_uPmag=&uPrad=&e_uPrad=&uoRA=&uoDE=&udVrad=&udVell=&uPA=&gFlags=&gs=&gc=&gDate=&g%27ma"
        "g=&e_g%27mag=&gpmag=&e_gpmag=&gPmag=&e_gPmag=&gPrad=&e_gPrad=&goRA=&goDE=&gdVrad=&gdVell=&gPA=&rFlag"
        "s=&rs=&rc=&rDate=&r%27mag=&e_r%27mag=&rpmag=&e_rpmag=&rPmag=&e_rPmag=&rPrad=&e_rPrad=&roRA=&roDE=&rd"
        "Vrad=&rdVell=&rPA=&iFlags=&is=&ic=&iDate=&i%27mag=&e_i%27mag=&ipmag=&e_ipmag=&iPmag=&e_iPmag=&iPrad="
        "&e_iPrad=&ioRA=&ioDE=&idVrad=&idVell=&iPA=&zFlags=&zs=&zc=&zDate=&z%27mag=&e_z%27mag=&zpmag=&e_zpmag"
        "=&zPmag=&e_zPmag=&zPrad=&e_zPrad=&zoRA=&zoDE=&zdVrad=&zdVell=&zPA=&pmRA=&e_pmRA=&pmDE=&e_pmDE=&sigRA"
        "=&sigDE=&M=&N=&g%28O%29=&r%28E%29=&g%28J%29=&r%28F%29=&i%28N%29=&%2F%2Fnoneucd1p=on&-file=.&-meta.uc"
        "d=2&-meta=1&-meta.foot=1&-usenav=1&-bmark=POST"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bodies are compared whole, so an extra, missing or reordered field fails a case just as
        // a wrong escape does.
        EXPECT_EQ(c.built, c.expected);
    }
}

TEST(VizierForms, ThePortalAddressIsASettingAndEncoded) {
    zb::VizierSettings settings;
    settings.portalStoreUrl = "http://portal.test:8080/Store?a=1&b=2";
    // This Build2MASSQuery overload takes the settings, so the CDSportal field comes from
    // portalStoreUrl.
    const std::string body = zb::Build2MASSQuery("x", settings);
    // The address goes in as one encoded value: its ':', '/', '?', '=' and '&' are escaped, so its
    // own query cannot add form fields.
    EXPECT_NE(body.find("&%2F%2FCDSportal=http%3A%2F%2Fportal.test%3A8080%2FStore%3Fa%3D1%26b%3D2&-out.form="),
              std::string::npos)
        << body;
}

// ---- Page building ----------------------------------------------------------------------

std::string Cell(const std::string& text) { return "<TD class=\"number\" nowrap>" + text + "</TD>"; }

// A row of the given class ("tuple-2" or "tuple-1"): the record link, then the cells.
std::string Row(const std::string& rowClass, const std::vector<std::string>& cells) {
    // Every row starts with the record link cell whose text is "Full". Readers skip it with
    // SkipCells(1) or read it as an ordinary cell.
    std::string row = "<TR class='" + rowClass + "'><TD class=\"full\"><A HREF=\"/viz-bin/VizieR-5?-ref=x\">Full</A></TD>";
    // Each value gets its own numeric cell, in the order given.
    for (const std::string& cell : cells) row += Cell(cell);
    return row + "</TR>\n";
}

// With heading false the "<h1>VizieR</h1>" line is left out, so tests can check that such a page
// is refused.
std::string Page(const std::string& title, const std::string& rows, bool heading = true) {
    std::string page = "<HTML><HEAD><TITLE>VizieR result</TITLE></HEAD><BODY>\n";
    if (heading) page += "<h1>VizieR</h1>\n";
    // The title sits in an h2 before the table. A header row of TH cells, which has no tuple
    // class, comes before the data rows.
    page += "<h2>" + title + "</h2>\n<TABLE>\n<TR><TH>Full</TH><TH>_r</TH></TR>\n" + rows + "</TABLE>\n</BODY></HTML>\n";
    return page;
}

// The titles the readers require when opening a table. Passing another catalogue's title makes a
// page they must refuse.
const std::string kAPASSTitle = "II/336/apass9: AAVSO Photometric All Sky Survey (APASS) DR9 (Henden+, 2016)";
const std::string k2MASSTitle = "II/246/out: 2MASS All-Sky Catalog of Point Sources (Cutri+ 2003)";
const std::string kGaiaTitle = "I/345/gaia2: Gaia DR2 (Gaia Collaboration, 2018)";

// An APASS row: 11 cells after the link (_r, _RAJ2000, _DEJ2000, recno, RAJ2000, DEJ2000,
// Field, nobs, mobs, B-V, e_B-V), then V, e_V, B, e_B, g', e_g', r', e_r', i', e_i'.
std::string APASSRow(const std::string& rowClass, const std::string& v, const std::string& vError,
                     const std::string& b, const std::string& bError, const std::string& g, const std::string& r,
                     const std::string& i) {
    // Position, record number, field, counts and colour stay fixed in every row. Only V, B and the
    // g', r', i' magnitudes vary; the g', r', i' errors are fixed at 0.030, 0.020 and 0.040.
    return Row(rowClass, {"0.05", "269.452083", "+04.693364", "12345", "269.452080", "+04.693360", "20110", "3", "4",
                          "1.700", "0.050", v, vError, b, bError, g, "0.030", r, "0.020", i, "0.040"});
}

// ---- The shared reader ------------------------------------------------------------------

TEST(VizierTable, CellsLoseTagsBlanksAndNbsp) {
    // The cells hold a padded link, "&nbsp;", nothing, and "<B>4</B>5". Tags and surrounding
    // blanks are stripped and &nbsp; reads as empty. So the link gives "12.3" and the split number
    // joins into "45".
    const std::string page = Page("Some Catalogue", Row("tuple-2", {"  <A HREF=\"x\">12.3</A>  ", "&nbsp;", "", "<B>4</B>5"}));
    zb::VizieRDataBase table;
    ASSERT_TRUE(table.OpenTable("Some Catalogue", page));
    // Starting from "old" shows an empty cell overwrites the output with "" instead of leaving it.
    std::string text = "old";
    // Passes the record link cell that starts the row.
    ASSERT_TRUE(table.SkipCells(1));  // the record link
    ASSERT_TRUE(table.ReadCell(text));
    EXPECT_EQ(text, "12.3");
    ASSERT_TRUE(table.ReadCell(text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(table.ReadCell(text));
    EXPECT_EQ(text, "");
    ASSERT_TRUE(table.ReadCell(text));
    EXPECT_EQ(text, "45");
    // The end of the row gives false rather than running on into another row.
    EXPECT_FALSE(table.ReadCell(text));  // the row has no more cells
    // Once the row is used up, even skipping zero cells reports false.
    EXPECT_FALSE(table.SkipCells(0));
}

TEST(VizierTable, NumbersFromCells) {
    const std::string page = Page("T", Row("tuple-2", {"1.5", "x", "2.5", "0.1", "3", "y"}));
    zb::VizieRDataBase table;
    ASSERT_TRUE(table.OpenTable("T", page));
    ASSERT_TRUE(table.SkipCells(1));
    double value = 0;
    // ReadRealCell succeeds whenever a cell was there. A cell that is not a number, like "x",
    // stores the given default -7.0 instead.
    ASSERT_TRUE(table.ReadRealCell(-7.0, value));
    EXPECT_EQ(value, 1.5);
    ASSERT_TRUE(table.ReadRealCell(-7.0, value));
    EXPECT_EQ(value, -7.0);  // not a number: the default
    double v = 0, e = 0;
    // ReadValueErrorCells consumes two cells, here "2.5" and "0.1", and succeeds only when both
    // are numbers.
    ASSERT_TRUE(table.ReadValueErrorCells(v, e));
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(e, 0.1);
    EXPECT_FALSE(table.ReadValueErrorCells(v, e));  // "3" and "y": both must read
    // On failure both outputs keep their earlier values, 2.5 and 0.1, instead of taking the partly
    // read pair.
    EXPECT_EQ(v, 2.5);
    EXPECT_EQ(e, 0.1);
}

TEST(VizierTable, OpeningNeedsHeadingTitleAndFirstRow) {
    struct Case {
        std::string name;
        std::string page;
        bool opens;
    };
    const std::string row = Row("tuple-2", {"1"});
    // A table opens only with the h1 heading, the exact title asked for, and at least one tuple-2
    // row. A page with only tuple-1 rows, a cut page or an empty page does not open.
    const std::vector<Case> cases{
        {"complete", Page("Cat", row), true},
        {"no heading", Page("Cat", row, false), false},
        {"other title", Page("Dog", row), false},
        {"no rows", Page("Cat", ""), false},
        {"only tuple-1 rows", Page("Cat", Row("tuple-1", {"1"})), false},
        {"empty", "", false},
        {"cut inside the heading", "<HTML><h1>Viz", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::VizieRDataBase table;
        EXPECT_EQ(table.OpenTable("Cat", c.page), c.opens);
    }
}

TEST(VizierTable, ReadingWithoutAPageIsAProgrammingError) {
    zb::VizieRDataBase table;
    std::string text;
    // Reading before any OpenTable throws zb::AssertionFailure. A short row gives false instead.
    EXPECT_THROW(table.ReadCell(text), zb::AssertionFailure);
}

TEST(VizierTable, TruncatedCellFails) {
    std::string page = Page("Cat", Row("tuple-2", {"1"}));
    // The first number cell's opening tag, "<TD class=\"number\" nowrap>", is 26 characters long.
    // Cutting 25 characters in drops its closing '>', so the cell has no end.
    page = page.substr(0, page.find("<TD class=\"number\"") + 25);  // cut inside the second cell
    zb::VizieRDataBase table;
    ASSERT_TRUE(table.OpenTable("Cat", page));
    std::string text;
    // The link cell before the cut is whole and still reads as "Full".
    ASSERT_TRUE(table.ReadCell(text));  // the record link
    EXPECT_EQ(text, "Full");
    EXPECT_FALSE(table.ReadCell(text));
}

// ---- APASS ------------------------------------------------------------------------------

TEST(APASSVizieRData, RowWithVAndBIsReadDirectly) {
    const std::string page = Page(kAPASSTitle, APASSRow("tuple-2", "11.234", "0.045", "12.500", "0.061", "", "", ""));
    zb::APASSVizieRData d;
    // The second argument is a J magnitude in units of 0.0001 mag (52440 is 5.244). It is passed
    // on to the magnitude conversion.
    ASSERT_TRUE(d.ReadPage(page, 52440));
    ASSERT_EQ(d.Count(), 1);
    double v = 0;
    ASSERT_TRUE(d.GetV(0, v));
    EXPECT_EQ(v, 11.234);
    Fixed4 b = 0, bError = 0, rc = 0;
    ASSERT_TRUE(d.GetB(0, b, bError));
    // Fixed4 values are in units of 0.0001 mag, so 12.500 becomes 125000 and the error 0.061
    // becomes 610.
    EXPECT_EQ(b, 125000);
    EXPECT_EQ(bError, 610);
    // With g', r' and i' empty there is nothing to derive Rc or Ic from, so both getters return
    // false.
    EXPECT_FALSE(d.GetRc(0, rc));
    EXPECT_FALSE(d.GetIc(0, rc));
    std::string text;
    ASSERT_TRUE(d.RowText(0, text));
    // Bands that are missing show as 99.999. V and B carry their errors after the plus-minus sign.
    EXPECT_EQ(text, "V: 11.234" + kPlusMinus + "0.045  B: 12.500" + kPlusMinus + "0.061  Rc: 99.999  Ic: 99.999");
}

TEST(APASSVizieRData, TwoRowsEachConvertedWithItsOwnMagnitudes) {
    const Fixed4 j = 90000;  // J = 9.0
    const std::string page = Page(kAPASSTitle, APASSRow("tuple-2", "11.234", "0.045", "12.500", "0.061", "", "", "") +
                                                   APASSRow("tuple-1", "", "", "", "", "14.600", "13.200", "12.000"));
    zb::APASSVizieRData d;
    ASSERT_TRUE(d.ReadPage(page, j));
    ASSERT_EQ(d.Count(), 2);
    // The second row (an M dwarf's colours, g' - r' = 1.4) is what the photometric relations make of
    // its g', r', i' alone with errors 0...
    double v = 99.999, vError = 0;
    Fixed4 b = zb::kFixedNone, bError = 0, rc = zb::kFixedNone, ic = zb::kFixedNone;
    // The expected values come from ConvertAPASSMagnitudes, given the second row's g', r', i' with
    // zero errors and the same J. Its outputs start at 99.999 and kFixedNone, and the row must
    // equal them exactly.
    ASSERT_TRUE(zb::ConvertAPASSMagnitudes("14.600 0 13.200 0 12.000 0", j, v, vError, b, bError, rc, ic));
    double rowV = 0;
    Fixed4 rowB = 0, rowBError = 0, rowRc = 0, rowIc = 0;
    ASSERT_TRUE(d.GetV(1, rowV));
    EXPECT_EQ(rowV, v);
    ASSERT_TRUE(d.GetB(1, rowB, rowBError));
    EXPECT_EQ(rowB, b);
    ASSERT_TRUE(d.GetRc(1, rowRc));
    EXPECT_EQ(rowRc, rc);
    ASSERT_TRUE(d.GetIc(1, rowIc));
    EXPECT_EQ(rowIc, ic);
    // ...and nothing of the first row's V and B reached it.
    EXPECT_NE(rowV, 11.234);
    EXPECT_NE(rowB, 125000);
    double firstV = 0;
    ASSERT_TRUE(d.GetV(0, firstV));
    EXPECT_EQ(firstV, 11.234);
}

TEST(APASSVizieRData, RowsWithoutVOrGriAndShortRowsAreNotTaken) {
    const std::string page =
        Page(kAPASSTitle,
             APASSRow("tuple-2", "", "", "12.500", "0.061", "", "12.500", "12.200") +  // no V, no g'
                 Row("tuple-1", {"0.05", "1", "2", "3", "4", "5", "6", "7"}) +        // cut short
                 APASSRow("tuple-2", "10.000", "0.010", "10.500", "0.020", "", "", ""));
    zb::APASSVizieRData d;
    ASSERT_TRUE(d.ReadPage(page, 0));
    // Only the last row is kept. The first has neither V nor g'. The second stops after eight
    // cells, short of the magnitude columns.
    ASSERT_EQ(d.Count(), 1);
    double v = 0;
    ASSERT_TRUE(d.GetV(0, v));
    EXPECT_EQ(v, 10.0);
}

TEST(APASSVizieRData, ReadingStartsAtTheFirstTuple2Row) {
    const std::string page = Page(kAPASSTitle, APASSRow("tuple-1", "9.000", "0.010", "9.500", "0.010", "", "", "") +
                                                   APASSRow("tuple-2", "11.000", "0.010", "11.500", "0.010", "", "", ""));
    zb::APASSVizieRData d;
    ASSERT_TRUE(d.ReadPage(page, 0));
    // The tuple-1 row with V 9.000 comes before the first tuple-2 row, so it is never read; the
    // one row kept has V 11.000.
    ASSERT_EQ(d.Count(), 1);
    double v = 0;
    ASSERT_TRUE(d.GetV(0, v));
    EXPECT_EQ(v, 11.0);
}

TEST(APASSVizieRData, NoRowsGiveNothing) {
    const std::string row = APASSRow("tuple-2", "11.234", "0.045", "12.500", "0.061", "", "", "");
    struct Case {
        std::string name;
        std::string page;
    };
    const std::vector<Case> cases{
        {"no heading", Page(kAPASSTitle, row, false)},
        {"another catalogue", Page(k2MASSTitle, row)},
        {"no rows", Page(kAPASSTitle, "")},
        {"every row empty", Page(kAPASSTitle, APASSRow("tuple-2", "", "", "", "", "", "", ""))},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::APASSVizieRData d;
        // After a failed read the reader is empty: HasRows is false, Count is 0, and RowText and
        // GetV at index 0 return false instead of reading past the end. The "every row empty" case
        // shows that a page whose every row is dropped also fails.
        EXPECT_FALSE(d.ReadPage(c.page, 0));
        EXPECT_FALSE(d.HasRows());
        EXPECT_EQ(d.Count(), 0);
        std::string text;
        EXPECT_FALSE(d.RowText(0, text));
        double v = 0;
        EXPECT_FALSE(d.GetV(0, v));
    }
}

TEST(APASSVizieRData, AbsurdNumbersNeitherThrowNorCountAsMagnitudes) {
    const std::string page =
        Page(kAPASSTitle, APASSRow("tuple-2", "1e300", "1e300", "9e300", "-1e300", "1e300", "13.200", "-1e300") +
                              APASSRow("tuple-1", "1e300", "0.01", "99999999999999999999", "0.01", "", "", ""));
    zb::APASSVizieRData d;
    bool read = false;
    // Values like 1e300, -1e300 and a twenty-digit integer do not fit a magnitude or its Fixed4
    // form. The page still reads, but no kept row may offer them as V or B.
    ASSERT_NO_THROW(read = d.ReadPage(page, 90000));
    EXPECT_TRUE(read);
    // The loop checks whichever rows were kept; RowText must not throw for any of them.
    for (std::int32_t i = 0; i < d.Count(); ++i) {
        SCOPED_TRACE(i);
        double v = 0;
        Fixed4 b = 0, bError = 0;
        EXPECT_FALSE(d.GetV(i, v));
        EXPECT_FALSE(d.GetB(i, b, bError));
        std::string text;
        EXPECT_NO_THROW(d.RowText(i, text));
    }
}

// ---- 2MASS ------------------------------------------------------------------------------

// Barnard's star (2MASS J17574849+0441405): J 5.244±0.020, H 4.830±0.034, Ks 4.524±0.020.
std::string TwoMassPage(const std::string& j, const std::string& cflg) {
    // The cells after the link are RA, Dec, the id, J, e_J, H, e_H, Ks, e_Ks, the quality flag
    // "AAA", the contamination flag cflg and two more cells.
    return Page(k2MASSTitle, Row("tuple-2", {"269.452083", "+04.693364", "17574849+0441405", j, "0.020", "4.830",
                                             "0.034", "4.524", "0.020", "AAA", cflg, "0", "0"}));
}

TEST(VizieR2MASSData, QualityFlagsDecideGoodBands) {
    struct Case {
        std::string name;
        std::string j;
        std::string cflg;
        bool reads;
        bool jBad, hBad, ksBad;
    };
    // cflg holds one character per band, J, H and Ks in that order, and a 'c' marks that band bad.
    // A J that is not a number is bad too. A flag that is not exactly three characters fails the
    // whole read and leaves all three bands bad.
    const std::vector<Case> cases{
        {"all clean", "5.244", "000", true, false, false, false},
        {"H contaminated", "5.244", "0c0", true, false, true, false},
        {"all contaminated", "5.244", "ccc", true, true, true, true},
        {"J not a number", "null", "000", true, true, false, false},
        {"flag of two characters", "5.244", "00", false, true, true, true},
        {"flag of four characters", "5.244", "0000", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::VizieR2MASSData d;
        EXPECT_EQ(d.ReadPage(TwoMassPage(c.j, c.cflg)), c.reads);
        EXPECT_EQ(d.Parsed(), c.reads);
        EXPECT_EQ(d.JBad(), c.jBad);
        EXPECT_EQ(d.HBad(), c.hBad);
        EXPECT_EQ(d.KsBad(), c.ksBad);
        // In every case AllBandsBad is exactly the conjunction of the three band flags.
        EXPECT_EQ(d.AllBandsBad(), c.jBad && c.hBad && c.ksBad);
    }
}

TEST(VizieR2MASSData, ValuesAndText) {
    zb::VizieR2MASSData d;
    ASSERT_TRUE(d.ReadPage(TwoMassPage("5.244", "000")));
    // In units of 0.0001 mag: 5.244 becomes 52440, 0.020 becomes 200, and 0.034 becomes 340.
    EXPECT_EQ(d.J(), 52440);
    EXPECT_EQ(d.JError(), 200);
    EXPECT_EQ(d.H(), 48300);
    EXPECT_EQ(d.HError(), 340);
    EXPECT_EQ(d.Ks(), 45240);
    EXPECT_EQ(d.KsError(), 200);
    // J and H wrap their error in parentheses, Ks does not, and each line ends in CRLF.
    EXPECT_EQ(d.Text(), "J : 5.244 ( " + kPlusMinus + " 0.020 )\r\nH : 4.830 ( " + kPlusMinus + " 0.034 )\r\nKs: 4.524 " +
                            kPlusMinus + " 0.020\r\n");
    zb::VizieR2MASSData noH;
    ASSERT_TRUE(noH.ReadPage(TwoMassPage("5.244", "0c0")));
    // The contaminated H is left out of the text entirely.
    EXPECT_EQ(noH.Text(), "J : 5.244 ( " + kPlusMinus + " 0.020 )\r\nKs: 4.524 " + kPlusMinus + " 0.020\r\n");
}

TEST(VizieR2MASSData, UnreadablePagesGiveNothing) {
    // Eleven cells, where TwoMassPage gives thirteen. The cases below blank the bands, cut the row
    // or change the page around it.
    const std::string row = Row("tuple-2", {"1", "2", "x", "5.244", "0.020", "4.830", "0.034", "4.524", "0.020", "AAA", "000"});
    struct Case {
        std::string name;
        std::string page;
    };
    const std::vector<Case> cases{
        {"no heading", Page(k2MASSTitle, row, false)},
        {"another catalogue", Page(kAPASSTitle, row)},
        {"no rows", Page(k2MASSTitle, "")},
        {"no band reads", Page(k2MASSTitle, Row("tuple-2", {"1", "2", "x", "", "", "", "", "", "", "AAA", "000"}))},
        {"row cut before the flags", Page(k2MASSTitle, Row("tuple-2", {"1", "2", "x", "5.244", "0.020", "4.830"}))},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::VizieR2MASSData d;
        // Each failure leaves all bands bad and the text empty.
        EXPECT_FALSE(d.ReadPage(c.page));
        EXPECT_TRUE(d.AllBandsBad());
        EXPECT_EQ(d.Text(), "");
    }
}

// ---- Gaia DR2 ---------------------------------------------------------------------------

std::string GaiaPage(const std::string& plx, const std::string& pmRA, const std::string& g = "12.0000") {
    // The cells after the link are RA and Dec as sexagesimal text, the source id, parallax, its
    // error, pmRA, pmDE, then G, BP and RP each with its error, and two empty cells.
    return Page(kGaiaTitle, Row("tuple-2", {"17 57 48.49803", "+04 41 36.2072", "4472832130942575872", plx, "0.050",
                                            pmRA, "10326.931", g, "0.0010", "12.8000", "0.0100", "11.7000", "0.0100",
                                            "", ""}));
}

TEST(VizieRGaiaData, ParallaxCases) {
    struct Case {
        std::string name;
        std::string plx;
        std::string pmRA;
        double parallax;
        bool hasParallax;
    };
    // 0.029 mas is added to every DR2 parallax (Lindegren et al. 2018, A&A 616, A2).
    const std::vector<Case> cases{
        {"positive with motion", "12.000", "-798.58", 12.029, true},
        {"positive without motion", "12.000", "", -1.0, false},
        {"negative with motion", "-0.500", "3.1", -0.471, false},
        {"negative without motion", "-0.500", "", -0.471, false},
        {"missing", "", "3.1", -1.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::VizieRGaiaData d;
        ASSERT_TRUE(d.ReadPage(GaiaPage(c.plx, c.pmRA)));
        // 12.000 + 0.029 = 12.029 and -0.500 + 0.029 = -0.471, while an empty cell reads as -1.0.
        // HasParallax holds only for a positive parallax together with a proper motion in RA.
        EXPECT_DOUBLE_EQ(d.Parallax(), c.parallax);
        EXPECT_EQ(d.HasParallax(), c.hasParallax);
        // The proper-motion texts are kept as read, empty when the cell is empty.
        EXPECT_EQ(d.PMRAText(), c.pmRA);
        EXPECT_EQ(d.PMDecText(), "10326.931");
    }
}

TEST(VizieRGaiaData, MagnitudesPositionAndText) {
    zb::VizieRGaiaData d;
    ASSERT_TRUE(d.ReadPage(GaiaPage("12.000", "-798.58")));
    ASSERT_NE(d.Magnitudes(), nullptr);
    // G 12.0000 becomes 120000, BP 12.8000 becomes 128000, and the RP error 0.0100 becomes 100.
    EXPECT_EQ(d.Magnitudes()->G(), 120000);
    EXPECT_EQ(d.Magnitudes()->BP(), 128000);
    EXPECT_EQ(d.Magnitudes()->RPError(), 100);
    EXPECT_EQ(d.RAText(), "17 57 48.49803");
    EXPECT_EQ(d.DecText(), "+04 41 36.2072");
    EXPECT_DOUBLE_EQ(d.ParallaxError(), 0.05);
    // BP - RP = 12.8 - 11.7 = 1.1.
    EXPECT_EQ(d.Text(), "G: +12.000  BP-RP: +01.100\r\nRA: 17 57 48.49803  Dec: +04 41 36.2072\r\nPllx : 12.029" +
                            kPlusMinus + "0.050");
    zb::VizieRGaiaData noParallax;
    ASSERT_TRUE(noParallax.ReadPage(GaiaPage("", "1")));
    // Without HasParallax the parallax line is dropped, so the text ends after the position line.
    EXPECT_EQ(noParallax.Text(), "G: +12.000  BP-RP: +01.100\r\nRA: 17 57 48.49803  Dec: +04 41 36.2072\r\n");
}

TEST(VizieRGaiaData, UnreadablePagesGiveNothing) {
    struct Case {
        std::string name;
        std::string page;
    };
    const std::string good = GaiaPage("12.000", "1");
    const std::vector<Case> cases{
        {"parallax not a number", GaiaPage("twelve", "1")},
        {"magnitude not a number", GaiaPage("12.000", "1", "bright")},
        {"no heading", Page(kGaiaTitle, Row("tuple-2", {"1"}), false)},
        {"another catalogue", GaiaPage("12.000", "1").replace(good.find("Gaia DR2"), 8, "Gaia DR3")},
        {"row cut after the parallax", Page(kGaiaTitle, Row("tuple-2", {"1", "2", "3", "12.000", "0.050"}))},
        {"page cut inside the row", good.substr(0, good.find("12.8000"))},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zb::VizieRGaiaData d;
        EXPECT_FALSE(d.ReadPage(c.page));
        // Every failure leaves Parsed false and no magnitudes, even when the failure came after
        // the parallax was read.
        EXPECT_FALSE(d.Parsed());
        EXPECT_EQ(d.Magnitudes(), nullptr);
    }
}

// ---- Fetches against a loopback server ---------------------------------------------------

// A cpp-httplib server on 127.0.0.1 that answers the search form by the catalogue asked for.
class VizierServer {
public:
    VizierServer() {
        // One handler serves every POST to the form path. It picks its answer by the posted
        // -source and, for Gaia DR2, by the Source value, so each fetch test chooses its reply
        // through the id it asks for.
        server_.Post("/viz-bin/VizieR-4", [this](const httplib::Request& req, httplib::Response& res) {
            const std::string source = req.get_param_value("-source");
            {
                // last_ is written on the server thread and read by Last on the test thread, so
                // both sides copy it under the mutex.
                std::lock_guard lock(mutex_);
                last_ = req;
            }
            if (source == "II/246/out") {
                res.set_content(TwoMassPage("5.244", "000"), "text/html; charset=ISO-8859-1");
            } else if (source == "I/345/gaia2") {
                const std::string id = req.get_param_value("Source");
                if (id == "500") {
                    // A 500 reply carrying a valid Gaia page, which a fetch must not take as a
                    // result.
                    res.status = 500;
                    res.set_content(GaiaPage("12.000", "1"), "text/html");  // never believed
                } else if (id == "empty") {
                    res.set_content("", "text/html");
                } else if (id == "nothing") {
                    res.set_content(Page("No table matches", ""), "text/html");
                } else if (id == "big") {
                    // 4096 bytes, above the 1024-byte reply limit one test sets.
                    res.set_content(std::string(4096, 'x'), "text/html");
                } else if (id == "slow") {
                    // The status arrives, the rest of the page does not in time.
                    res.set_chunked_content_provider("text/html", [](size_t, httplib::DataSink& sink) {
                        sink.write("<HTML>", 6);
                        // The first six bytes go out, then 1500 ms pass before the end. That is
                        // beyond the 500 ms total timeout one test sets.
                        std::this_thread::sleep_for(1500ms);
                        sink.done();
                        return true;
                    });
                } else if (id == "moved") {
                    // A 307 over http back to the same port, a redirect the fetch is expected to
                    // refuse.
                    res.set_redirect("http://localhost:" + std::to_string(port_) + "/viz-bin/VizieR-4", 307);
                } else {
                    res.set_content(GaiaPage("12.000", "1"), "text/html");
                }
            } else if (source == "II/336/apass9") {
                res.set_content(Page(kAPASSTitle, APASSRow("tuple-2", "11.234", "0.045", "12.500", "0.061", "", "", "")),
                                "text/html");
            } else {
                // Any other catalogue gets a 404.
                res.status = 404;
            }
        });
        // Binding before listening gives port_ its value before the constructor returns, so
        // Settings can name it.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(1ms);
    }
    ~VizierServer() {
        // stop makes listen_after_bind return on the server thread, so the join does not block.
        server_.stop();
        thread_.join();
    }
    zb::VizierSettings Settings() const {
        zb::VizierSettings s;
        s.serviceUrl = "http://127.0.0.1:" + std::to_string(port_) + "/";
        // A 10 s total timeout, so a request that hangs does not stall the suite.
        s.http.totalTimeout = 10s;
        return s;
    }
    httplib::Request Last() {
        std::lock_guard lock(mutex_);
        return last_;
    }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    httplib::Request last_;
};

// A loopback listener that accepts one connection, reads the request and closes without a reply.
class HangUpServer {
public:
    HangUpServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        // If any step fails, port_ stays 0, which the tests catch with ASSERT_GT before use.
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 1) != 0 ||
            ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
            return;
        }
        // addr asked for port 0, so the system chose a free port; getsockname read it back into
        // addr.
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] {
            // Only one connection is ever accepted; the request is read and dropped with no reply.
            const int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) return;
            char buffer[4096];
            (void)::recv(client, buffer, sizeof buffer, 0);
            ::close(client);
        });
    }
    ~HangUpServer() {
        // shutdown wakes an accept that is still waiting when no client came, so the join returns.
        if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (fd_ >= 0) ::close(fd_);
    }
    int Port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
};

TEST(VizierFetch, FoundRecordsAndWhatTheServiceWasAsked) {
    VizierServer server;
    const zb::VizierSettings settings = server.Settings();

    const auto twoMass = zb::Fetch2MASSByID("J17574849+0441405", settings);
    ASSERT_EQ(twoMass.status, VizierFetchStatus::Found) << twoMass.message;
    ASSERT_TRUE(twoMass.data);
    EXPECT_EQ(twoMass.data->J(), 52440);
    EXPECT_EQ(twoMass.Problem("2MASS"), "");
    const httplib::Request asked = server.Last();
    // The id is sent with a leading J and arrives without it.
    EXPECT_EQ(asked.get_param_value("2MASS"), "17574849+0441405");  // the leading J dropped
    // The body goes out as a URL-encoded form, the type the server parses into parameters.
    EXPECT_EQ(asked.get_header_value("Content-Type"), "application/x-www-form-urlencoded");

    const auto gaia = zb::FetchGaiaDR2BySource("4472832130942575872", settings);
    ASSERT_EQ(gaia.status, VizierFetchStatus::Found) << gaia.message;
    EXPECT_EQ(gaia.httpStatus, 200);
    EXPECT_DOUBLE_EQ(gaia.data->Parallax(), 12.029);

    const auto apass = zb::FetchAPASSByPosition("\xCE\xB1 Cen&-c.r=9", 52440, settings);
    ASSERT_EQ(apass.status, VizierFetchStatus::Found) << apass.message;
    EXPECT_EQ(apass.data->Count(), 1);
    const httplib::Request cone = server.Last();
    // The server decodes the body, so the -c value comes back intact. Its "&-c.r=9" added no
    // field: there is still one -c.r, the 0.20 radius.
    EXPECT_EQ(cone.get_param_value("-c"), "\xCE\xB1 Cen&-c.r=9");
    EXPECT_EQ(cone.get_param_value_count("-c.r"), 1u);
    EXPECT_EQ(cone.get_param_value("-c.r"), "0.20");
}

TEST(VizierFetch, APageWithoutAResultIsNotAServiceFailure) {
    VizierServer server;
    const auto r = zb::FetchGaiaDR2BySource("nothing", server.Settings());
    EXPECT_EQ(r.status, VizierFetchStatus::NoResult);
    EXPECT_EQ(r.httpStatus, 200);
    EXPECT_FALSE(r.data);
    // A 200 reply whose table does not open is NoResult, not a service failure, and its message
    // names the catalogue asked for.
    EXPECT_EQ(r.Problem("Gaia DR2"), "Unable to find valid Gaia DR2 results!");
}

TEST(VizierFetch, ServiceFailuresHaveTheirOwnMessages) {
    VizierServer server;
    const zb::VizierSettings settings = server.Settings();

    const auto status = zb::FetchGaiaDR2BySource("500", settings);
    EXPECT_EQ(status.status, VizierFetchStatus::ServiceFailed);
    EXPECT_EQ(status.httpStatus, 500);
    EXPECT_FALSE(status.data);
    // A non-200 status fails even though the page would parse, and the message gives the status.
    EXPECT_EQ(status.Problem("Gaia DR2"), "The VizieR service answered with an error (HTTP status 500).");

    const auto empty = zb::FetchGaiaDR2BySource("empty", settings);
    EXPECT_EQ(empty.status, VizierFetchStatus::ServiceFailed);
    EXPECT_EQ(empty.Problem("Gaia DR2"), "The VizieR service sent an empty reply.");

    const std::string unreachable = "The VizieR service could not be reached: ";
    // A port with nothing listening, so the connection is refused before any HTTP status exists
    // and httpStatus stays 0.
    const int port = zbtest::ClosedLoopbackPort();
    ASSERT_GT(port, 0);
    zb::VizierSettings closed = settings;
    closed.serviceUrl = "http://127.0.0.1:" + std::to_string(port);
    const auto refused = zb::Fetch2MASSByID("J17574849+0441405", closed);
    EXPECT_EQ(refused.status, VizierFetchStatus::ServiceFailed);
    EXPECT_EQ(refused.httpStatus, 0);
    EXPECT_EQ(refused.Problem("2MASS").rfind(unreachable, 0), 0u) << refused.message;
    // Text longer than the prefix shows the transport's reason follows it.
    EXPECT_GT(refused.message.size(), unreachable.size());  // the reason follows

    HangUpServer hangUp;
    ASSERT_GT(hangUp.Port(), 0);
    zb::VizierSettings hungUp = settings;
    hungUp.serviceUrl = "http://127.0.0.1:" + std::to_string(hangUp.Port());
    // A connection that is accepted but closed without a reply gets the same "could not be
    // reached" text as a refused one.
    const auto dropped = zb::FetchAPASSByPosition("GJ 699", 52440, hungUp);
    EXPECT_EQ(dropped.status, VizierFetchStatus::ServiceFailed);
    EXPECT_EQ(dropped.httpStatus, 0);
    EXPECT_EQ(dropped.Problem("APASS").rfind(unreachable, 0), 0u) << dropped.message;
}

// A reply that did arrive but failed is reported with its real reason, not as its status.
TEST(VizierFetch, FailuresAfterAReplyGiveTheRealReason) {
    VizierServer server;
    zb::VizierSettings settings = server.Settings();
    // The 1024-byte limit is below the 4096-byte "big" reply, and the 500 ms timeout is below the
    // 1500 ms pause of "slow".
    settings.http.maxReplyBytes = 1024;
    settings.http.totalTimeout = 500ms;
    struct Case {
        std::string source;
        std::string reason;
    };
    const Case cases[] = {
        {"big", "The reply is larger than 1024 bytes"},
        {"slow", "timed out"},
        {"moved", "was refused: only https addresses on the same host are followed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        const auto r = zb::FetchGaiaDR2BySource(c.source, settings);
        EXPECT_EQ(r.status, VizierFetchStatus::ServiceFailed);
        // All three share the "request failed" prefix, followed by their own reason: the size
        // limit, the timeout, or the refused http redirect.
        EXPECT_EQ(r.message.rfind("The VizieR service request failed: ", 0), 0u) << r.message;
        EXPECT_NE(r.message.find(c.reason), std::string::npos) << r.message;
    }
}

TEST(VizierFetch, PostedFormReturnsThePage) {
    VizierServer server;
    // PostVizierForm returns the page exactly as served, with ok set and no message.
    const zb::VizierReply reply = zb::PostVizierForm(zb::BuildGaiaDR2Query("1"), server.Settings());
    ASSERT_TRUE(reply.ok) << reply.message;
    EXPECT_EQ(reply.page, GaiaPage("12.000", "1"));
    EXPECT_EQ(reply.message, "");
}

}  // namespace
