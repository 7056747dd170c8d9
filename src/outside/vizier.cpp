/*
 * Builds the form bodies that the VizieR search form expects for seven catalogues, posts them, and
 * reads the HTML result tables that come back into APASS, 2MASS and Gaia DR2 records. Each body is
 * a fixed catalogue template whose gaps JoinBody fills with percent-encoded values, so an '&' or
 * '=' inside a value stays part of that value. Reading goes through VizieRDataBase: OpenPage or
 * OpenTable places a cursor after the heading and the catalogue title, EnterRow and NextRow
 * confine it to one row, and ReadCell and SkipCells walk that row's cells in column order. Each
 * fetch chains PostVizierForm, a fresh record and its ReadPage, and reports Found, NoResult or
 * ServiceFailed.
 */
#include "vizier.h"

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "df_strings.h"
#include "fluxtransform.h"
#include "utilities.h"
#include "zb_errors.h"

namespace zb {

// ---- Form bodies ------------------------------------------------------------------------

namespace {

// The service's own search forms, as its pages post them; only the values between the pieces
// change from query to query.

// Between the pieces: the portal address; the target text, URL-element encoded; the radius.
constexpr std::string_view kAPASSBody[] = {
    "-to=4&-from=-3&-this=-3&%2F%2Fsource=II%2F336%2Fapass9&%2F%2Ftables=II%2F336%2Fapass9&-out.max=50&%2"
    "F%2FCDSportal=",
    "&-out.form=HTML+Table&-out.add=_r&-out.add=_RAJ%2C_DEJ&%2F%2Foutaddvalue=default&-sort=_r&-oc.form=s"
    "exa&-nav=cat%3AII%2F336%26tab%3A%7BII%2F336%2Fapass9%7D%26key%3Asource%3DII%2F336%2Fapass9%26HTTPPRM"
    "%3A%26-out.max%3D50%26-out.form%3DHTML+Table%26-out.add%3D_r%26-out.add%3D_RAJ%2C_DEJ%26-sort%3D_r%2"
    "6-oc.form%3Dsexa%26&-c=",
    "&-c.eq=J2000&-c.r=",
    "&-c.u=arcmin&-c.geom=r&-source=II%2F336%2Fapass9&-order=I&-out.orig=standard&-out=recno&recno=&-out="
    "RAJ2000&RAJ2000=&-out=DEJ2000&DEJ2000=&e_RAJ2000=&e_DEJ2000=&-out=Field&Field=&-out=nobs&nobs=&-out="
    "mobs&mobs=&-out=B-V&B-V=&-out=e_B-V&e_B-V=&-out=Vmag&Vmag=&-out=e_Vmag&e_Vmag=&u_e_Vmag=&-out=Bmag&B"
    "mag=&-out=e_Bmag&e_Bmag=&u_e_Bmag=&-out=g%27mag&g%27mag=&-out=e_g%27mag&e_g%27mag=&u_e_g%27mag=&-out"
    "=r%27mag&r%27mag=&-out=e_r%27mag&e_r%27mag=&u_e_r%27mag=&-out=i%27mag&i%27mag=&-out=e_i%27mag&e_i%27"
    "mag=&u_e_i%27mag=&%2F%2Fnoneucd1p=on&-file=.&-meta.ucd=2&-meta=1&-meta.foot=1&-usenav=1&-bmark=POST",
};

// Between the pieces: the portal address; the designation, URL-element encoded.
constexpr std::string_view k2MASSBody[] = {
    "-to=4&-from=-2&-this=-2&%2F%2Fsource=II%2F246&%2F%2Ftables=II%2F246%2Fout&-out.max=50&%2F%2FCDSporta"
    "l=",
    "&-out.form=HTML+Table&%2F%2Foutaddvalue=default&-oc.form=sexa&-nav=cat%3AII%2F246%26tab%3A%7BII%2F24"
    "6%2Fout%7D%26key%3Asource%3DII%2F246%26HTTPPRM%3A%26&-c=&-c.eq=J2000&-c.r=++2&-c.u=arcmin&-c.geom=r&"
    "-source=II%2F246%2Fout&-order=I&-out.orig=standard&-out=RAJ2000&RAJ2000=&-out=DEJ2000&DEJ2000=&errMa"
    "j=&errMin=&errPA=&-out=2MASS&2MASS=",
    "&-out=Jmag&Jmag=&Jcmsig=&-out=e_Jmag&e_Jmag=&Jsnr=&-out=Hmag&Hmag=&Hcmsig=&-out=e_Hmag&e_Hmag=&Hsnr="
    "&-out=Kmag&Kmag=&Kcmsig=&-out=e_Kmag&e_Kmag=&Ksnr=&-out=Qflg&Qflg=&Rflg=&Bflg=&-out=Cflg&Cflg=&Ndet="
    "&prox=&pxPA=&pxCntr=&-out=Xflg&Xflg=&-out=Aflg&Aflg=&Cntr=&Hemis=&Date=&Scan=&GLON=&GLAT=&Xscan=&JD="
    "&Jpsfchi=&Hpsfchi=&Kpsfchi=&Jstdap=&e_Jstdap=&Hstdap=&e_Hstdap=&Kstdap=&e_Kstdap=&edgeNS=&edgeEW=&ed"
    "ge=&dup=&use=&opt=&Dopt=&PAopt=&Bmag=&Rmag=&Nopt=&extKey=&scanKey=&coaddKey=&coadd=&-ignore=Opt%3D*&"
    "Opt=Opt&%2F%2Fnoneucd1p=on&-file=.&-meta.ucd=2&-meta=1&-meta.foot=1&-usenav=1&-bmark=POST",
};

// Between the pieces: the portal address; the source identifier, URL-element encoded.
constexpr std::string_view kGaiaDR2Body[] = {
    "-to=4&-from=-3&-this=-3&%2F%2Fsource=I%2F345%2Fgaia2&%2F%2Ftables=I%2F345%2Fgaia2&-out.max=50&%2F%2F"
    "CDSportal=",
    "&-out.form=HTML+Table&%2F%2Foutaddvalue=default&-oc.form=sexa&-nav=cat%3AI%2F345%26tab%3A%7BI%2F345%"
    "2Fgaia2%7D%26key%3Asource%3DI%2F345%2Fgaia2%26HTTPPRM%3A%26&-c=&-c.eq=J2000&-c.r=++2&-c.u=arcmin&-c."
    "geom=r&-source=I%2F345%2Fgaia2&-order=I&-out.orig=standard&DR2Name=&-out=RA_ICRS&RA_ICRS=&e_RA_ICRS="
    "&-out=DE_ICRS&DE_ICRS=&e_DE_ICRS=&SolID=&-out=Source&Source=",
    "&RandomI=&Epoch=&-out=Plx&Plx=&-out=e_Plx&e_Plx=&RPlx=&-out=pmRA&pmRA=&e_pmRA=&-out=pmDE&pmDE=&e_pmD"
    "E=&RADEcor=&RAPlxcor=&RApmRAcor=&RApmDEcor=&DEPlxcor=&DEpmRAcor=&DEpmDEcor=&PlxpmRAcor=&PlxpmDEcor=&"
    "pmRApmDEcor=&NAL=&NAC=&NgAL=&NbAL=&gofAL=&chi2AL=&epsi=&sepsi=&Solved=&APF=&WAL=&pscol=&e_pscol=&fva"
    "rpi=&MatchObsA=&Nper=&amax=&type=&MatchObs=&Dup=&o_Gmag=&FG=&e_FG=&RFG=&-out=Gmag&Gmag=&-out=e_Gmag&"
    "e_Gmag=&o_BPmag=&FBP=&e_FBP=&RFBP=&-out=BPmag&BPmag=&-out=e_BPmag&e_BPmag=&o_RPmag=&FRP=&e_FRP=&RFRP"
    "=&-out=RPmag&RPmag=&-out=e_RPmag&e_RPmag=&E%28BR%2FRP%29=&Mode=&BP-RP=&BP-G=&G-RP=&-out=RV&RV=&-out="
    "e_RV&e_RV=&o_RV=&Tefftemp=&loggtemp=&%5BFe%2FH%5Dtemp=&Var=&GLON=&GLAT=&ELON=&ELAT=&fPriam=&Teff=&b_"
    "Teff=&B_Teff=&AG=&b_AG=&B_AG=&E%28BP-RP%29=&b_E%28BP-RP%29=&B_E%28BP-RP%29=&fFLAME=&Rad=&b_Rad=&B_Ra"
    "d=&Lum=&b_Lum=&B_Lum=&RAJ2000=&e_RAJ2000=&DEJ2000=&e_DEJ2000=&%2F%2Fnoneucd1p=on&-file=.&-meta.ucd=2"
    "&-meta=1&-meta.foot=1&-usenav=1&-bmark=POST",
};

// Between the pieces: the portal address; the position text; J; H; Ks.
constexpr std::string_view kUCAC4Body[] = {
    "-to=4&-from=-2&-this=-2&%2F%2Fsource=ucac4&%2F%2Ftables=I%2F322A%2Fout&-out.max=50&%2F%2FCDSportal=",
    "&-out.form=HTML+Table&-out.add=_r&-out.add=_RAJ%2C_DEJ&%2F%2Foutaddvalue=default&-sort=_r&-oc.form=s"
    "exa&-nav=cat%3AI%2F322A%26tab%3A%7BI%2F322A%2Fout%7D%26key%3Asource%3Ducac4%26HTTPPRM%3A%26%26%26-ou"
    "t.max%3D50%26-out.form%3DHTML+Table%26-out.add%3D_r%26-out.add%3D_RAJ%2C_DEJ%26-sort%3D_r%26-order%3"
    "DI%26-oc.form%3Dsexa%26-meta.foot%3D1%26-meta%3D1%26-meta.ucd%3D2%26-c.eq%3DJ2000%26-c.r%3D++2%26-c."
    "u%3Darcmin%26-c.geom%3Dr%26-usenav%3D1%26-bmark%3DPOST%26&-c=",
    "&-c.eq=J2000&-c.r=++30&-c.u=arcsec&-c.geom=r&-source=I%2F322A%2Fout&-order=I&-out.orig=standard&-out"
    "=UCAC4&UCAC4=&-out=RAJ2000&RAJ2000=&e_RAJ2000=&-out=DEJ2000&DEJ2000=&e_DEJ2000=&-out=ePos&ePos=&EpRA"
    "=&EpDE=&f.mag=&a.mag=&e_a.mag=&of=&db=&Na=&Nu=&Nc=&pmRA=&e_pmRA=&pmDE=&e_pmDE=&MPOS1=&UCAC2=&Tycho-2"
    "=&2Mkey=&-out=Jmag&Jmag=",
    "&e_Jmag=&q_Jmag=&-out=Hmag&Hmag=",
    "&e_Hmag=&q_Hmag=&-out=Kmag&Kmag=",
    "&e_Kmag=&q_Kmag=&Bmag=&e_Bmag=&f_Bmag=&Vmag=&e_Vmag=&f_Vmag=&gmag=&e_gmag=&f_gmag=&rmag=&e_rmag=&f_r"
    "mag=&imag=&e_imag=&f_imag=&g=&c=&H=&A=&b=&h=&Z=&B=&L=&N=&S=&LEDA=&2MX=&%2F%2Fnoneucd1p=on&-file=.&-m"
    "eta.ucd=2&-meta=1&-meta.foot=1&-usenav=1&-bmark=POST",
};

// Between the pieces: the portal address; the position text; the G range.
constexpr std::string_view kGaiaDR1Body[] = {
    "-to=4&-from=-3&-this=-3&%2F%2Fsource=I%2F337%2Fgaia&%2F%2Ftables=I%2F337%2Fgaia&-out.max=50&%2F%2FCD"
    "Sportal=",
    "&-out.form=HTML+Table&-out.add=_r&-out.add=_RAJ%2C_DEJ&%2F%2Foutaddvalue=default&-sort=_r&-oc.form=s"
    "exa&-nav=cat%3AI%2F337%26tab%3A%7BI%2F337%2Fgaia%7D%26key%3Asource%3DI%2F337%2Fgaia%26HTTPPRM%3A%26-"
    "out.max%3D50%26-out.form%3DHTML+Table%26-out.add%3D_r%26-out.add%3D_RAJ%2C_DEJ%26-sort%3D_r%26-oc.fo"
    "rm%3Dsexa%26&-c=",
    "&-c.eq=J2000&-c.r=6&-c.u=arcsec&-c.geom=r&-source=I%2F337%2Fgaia&-order=I&-out.orig=standard&RA_ICRS"
    "=&e_RA_ICRS=&DE_ICRS=&e_DE_ICRS=&SolID=&-out=Source&Source=&RandomI=&Epoch=&Plx=&e_Plx=&pmRA=&e_pmRA"
    "=&pmDE=&e_pmDE=&RADEcor=&RAPlxcor=&RApmRAcor=&RApmDEcor=&DEPlxcor=&DEpmRAcor=&DEpmDEcor=&PlxpmRAcor="
    "&PlxpmDEcor=&pmRApmDEcor=&NAL=&NAC=&NgAL=&NgAC=&NbAL=&NbAC=&DQ=&epsi=&sepsi=&APF=&ARF=&WAL=&WAC=&Apr"
    "=&MatchObs=&Dup=&sK1=&sK2=&sK3=&sK4=&mK1=&mK2=&mK3=&mK4=&o_%3CGmag%3E=&-out=%3CFG%3E&%3CFG%3E=&-out="
    "e_%3CFG%3E&e_%3CFG%3E=&-out=%3CGmag%3E&%3CGmag%3E=",
    "&Var=&GLON=&GLAT=&ELON=&ELAT=&%2F%2Fnoneucd1p=on&-file=.&-meta.ucd=2&-meta=1&-meta.foot=1&-usenav=1&"
    "-bmark=POST",
};

// Between the pieces: the portal address; the position text; the radius; the J range; the K range.
constexpr std::string_view kDENISBody[] = {
    "-to=4&-from=-3&-this=-3&%2F%2Fsource=B%2Fdenis&%2F%2Ftables=B%2Fdenis%2Fdenis&-out.max=50&%2F%2FCDSp"
    "ortal=",
    "&-out.form=HTML+Table&-out.add=_r&-out.add=_RAJ%2C_DEJ&%2F%2Foutaddvalue=default&-sort=_r&-oc.form=s"
    "exa&-nav=cat%3AB%2Fdenis%26tab%3A%7BB%2Fdenis%2Fdenis%7D%26key%3Asource%3DB%2Fdenis%26HTTPPRM%3A%26-"
    "out.max%3D50%26-out.form%3DHTML+Table%26-out.add%3D_r%26-out.add%3D_RAJ%2C_DEJ%26-sort%3D_r%26-oc.fo"
    "rm%3Dsexa%26&-c=",
    "&-c.eq=J2000&-c.r=",
    "&-c.u=arcsec&-c.geom=r&-source=B%2Fdenis%2Fdenis&-order=I&-out.orig=standard&Image=&Strip=&-out=RAJ2"
    "000&RAJ2000=&-out=DEJ2000&DEJ2000=&-out=Imag&Imag=&-out=e_Imag&e_Imag=&-out=Jmag&Jmag=",
    "&-out=e_Jmag&e_Jmag=&-out=Kmag&Kmag=",
    "&-out=e_Kmag&e_Kmag=&Imag5.5=&e_Imag5.5=&Jmag5.5=&e_Jmag5.5=&Kmag5.5=&e_Kmag5.5=&Imag4.5=&e_Imag4.5="
    "&Jmag4.5=&e_Jmag4.5=&Kmag4.5=&e_Kmag4.5=&Imag3.5=&e_Imag3.5=&Jmag3.5=&e_Jmag3.5=&Kmag3.5=&e_Kmag3.5="
    "&Imag3.5c=&e_Imag3.5c=&Jmag3.5c=&e_Jmag3.5c=&Kmag3.5c=&e_Kmag3.5c=&Imag2.5c=&e_Imag2.5c=&Jmag2.5c=&e"
    "_Jmag2.5c=&Kmag2.5c=&e_Kmag2.5c=&Imag1.5c=&e_Imag1.5c=&Jmag1.5c=&e_Jmag1.5c=&Kmag1.5c=&e_Kmag1.5c=&R"
    "mag=&Bmag=&q_Imag=&q_Jmag=&q_Kmag=&Ipsf=&Jpsf=&Kpsf=&IMpsf=&JMpsf=&KMpsf=&Ix=&Iy=&Jx=&Jy=&Kx=&Ky=&A2"
    "RAdeg=&A2DEdeg=&A2Ep=&Dist=&ObsJD=&Iflg=&Jflg=&Kflg=&mult=&-ignore=Opt%3D*&Opt=Opt&-out=DENIS&DENIS="
    "&%2F%2Fnoneucd1p=on&-file=.&-meta.ucd=2&-meta=1&-meta.foot=1&-usenav=1&-bmark=POST",
};

// Between the pieces: the portal address; the objID, URL-element encoded.
constexpr std::string_view kSDSSBody[] = {
    "-to=4&-from=-3&-this=-3&%2F%2Fsource=V%2F139&%2F%2Ftables=V%2F139%2Fsdss9&-out.max=50&%2F%2FCDSporta"
    "l=",
    "&-out.form=HTML+Table&-out.add=_r%2C_RAJ%2C_DEJ&%2F%2Foutaddvalue=default&-sort=_r&-oc.form=sexa&-na"
    "v=cat%3AV%2F139%26tab%3A%7BV%2F139%2Fsdss9%7D%26key%3Asource%3DV%2F139%26HTTPPRM%3A%26-out.max%3D50%"
    "26-out.form%3DHTML+Table%26-out.add%3D_r%26-out.add%3D_RAJ%2C_DEJ%26-sort%3D_r%26-oc.form%3Dsexa%26&"
    "-c=&-c.eq=J2000&-c.r=++2&-c.u=arcmin&-c.geom=r&-source=V%2F139%2Fsdss9&-order=I&-out.orig=standard&m"
    "ode=%3D1&-out=q_mode%2Ccl%2CSDSS9%2Cm_SDSS9%2CobjID&q_mode=&cl=&SDSS9=&m_SDSS9=&-ignore=Im%3D*&Im=Im"
    "&SDSS-ID=&objID=",
    "&Sp-ID=&SpObjID=&parentID=&flags=&Status=&RA_ICRS=&e_RA_ICRS=&DE_ICRS=&e_DE_ICRS=&ObsDate=&Q=&umag=&"
    "e_umag=&gmag=&e_gmag=&rmag=&e_rmag=&imag=&e_imag=&zmag=&e_zmag=&zsp=&e_zsp=&f_zsp=&Vdisp=&e_Vdisp=&s"
    "pInst=&spType=&spCl=&subClass=&spS%2FN=&uFlags=&us=&uc=&uDate=&u%27mag=&e_u%27mag=&upmag=&e_upmag=&u"
    "Pmag=&e_uPmag=&uPrad=&e_uPrad=&uoRA=&uoDE=&udVrad=&udVell=&uPA=&gFlags=&gs=&gc=&gDate=&g%27mag=&e_g%"
    "27mag=&gpmag=&e_gpmag=&gPmag=&e_gPmag=&gPrad=&e_gPrad=&goRA=&goDE=&gdVrad=&gdVell=&gPA=&rFlags=&rs=&"
    "rc=&rDate=&r%27mag=&e_r%27mag=&rpmag=&e_rpmag=&rPmag=&e_rPmag=&rPrad=&e_rPrad=&roRA=&roDE=&rdVrad=&r"
    "dVell=&rPA=&iFlags=&is=&ic=&iDate=&i%27mag=&e_i%27mag=&ipmag=&e_ipmag=&iPmag=&e_iPmag=&iPrad=&e_iPra"
    "d=&ioRA=&ioDE=&idVrad=&idVell=&iPA=&zFlags=&zs=&zc=&zDate=&z%27mag=&e_z%27mag=&zpmag=&e_zpmag=&zPmag"
    "=&e_zPmag=&zPrad=&e_zPrad=&zoRA=&zoDE=&zdVrad=&zdVell=&zPA=&pmRA=&e_pmRA=&pmDE=&e_pmDE=&sigRA=&sigDE"
    "=&M=&N=&g%28O%29=&r%28E%29=&g%28J%29=&r%28F%29=&i%28N%29=&%2F%2Fnoneucd1p=on&-file=.&-meta.ucd=2&-me"
    "ta=1&-meta.foot=1&-usenav=1&-bmark=POST",
};
// The pieces with the values between them; there is always one piece more than values.
template <std::size_t N>
std::string JoinBody(const std::string_view (&pieces)[N], std::initializer_list<std::string_view> values) {
    // Pieces alternate with values, so N pieces take exactly N - 1 values; kAPASSBody, for
    // example, has 4 pieces and takes the portal, the target and the radius.
    ZB_ASSERT(values.size() + 1 == N);
    std::string body;
    std::size_t size = 0;
    // Every piece and value is summed first so that one reserve covers the whole body.
    for (std::string_view piece : pieces) size += piece.size();
    for (std::string_view value : values) size += value.size();
    body.reserve(size);
    auto value = values.begin();
    // Each piece is followed by the next value; after the last piece the iterator is at the end,
    // so nothing is appended after it.
    for (std::size_t i = 0; i < N; ++i) {
        body += pieces[i];
        if (value != values.end()) body += *value++;
    }
    return body;
}

// Fixed-point value with 3 decimals, rounded half away from zero on the exact decimal value.
std::string FixedText3(Fixed4 value) {
    // The magnitude is taken as unsigned, where 0 minus the value is well defined even for the
    // most negative Fixed4; the sign is added back at the end.
    const bool negative = value < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    // This drops the fourth decimal, rounding half up on the magnitude: 123456 (12.3456) gives
    // (123456 + 5) / 10 = 12346, shown as 12.346, while 123454 gives 12345.
    magnitude = (magnitude + 5) / 10;
    std::string decimals = FormatInt(static_cast<long long>(magnitude % 1000));
    // The thousandths are padded to three digits: a magnitude of 12005 leaves 5, which is padded
    // to 005, so the text is 12.005.
    decimals.insert(0, 3 - decimals.size(), '0');
    // The minus sign appears only when something non-zero survives rounding: -4 (-0.0004) rounds
    // to 0 and prints 0.000, while -5 rounds to 1 and prints -0.001.
    std::string text = negative && magnitude != 0 ? "-" : "";
    return text + FormatInt(static_cast<long long>(magnitude / 1000)) + "." + decimals;
}

std::string RangeText(double low, double high) {
    // Both ends get two decimals, are joined by ' .. ' and are then encoded, so 11.65 and 12.35
    // become 11.65%20..%2012.35; the dots are not escaped.
    return EncodeURLElement(FormatReal(low, 2) + " .. " + FormatReal(high, 2));
}

}  // namespace

std::string EncodeURLElement(std::string_view value) {
    static constexpr std::string_view kEncoded = "\"\\|`%<>[]^{}#&+/:;=?@";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        // Space and control bytes (up to 0x20) are escaped one byte at a time. So are DEL and
        // every byte of a multi-byte UTF-8 sequence (0x7F and up), and the listed delimiters. '+'
        // becomes %2B, so form decoding does not turn it into a space.
        if (byte <= 0x20 || byte >= 0x7F || kEncoded.find(c) != std::string_view::npos) {
            out += '%';
            // The high nibble comes first, then the low one: '&' (0x26) becomes %26 and a space
            // becomes %20.
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        } else {
            out += c;
        }
    }
    return out;
}

std::string FormatQueryPosition(double raDeg, double decDeg) {
    // RA 10.5 and Dec -3.25 give '10.500000 -3.25000', which is encoded to 10.500000%20-3.25000;
    // the minus sign is left as it is.
    return EncodeURLElement(FormatReal(raDeg, 6) + " " + FormatReal(decDeg, 5));
}

std::string BuildAPASSQuery(std::string_view target, double radiusArcmin, const VizierSettings& settings) {
    // The target fills the -c position field and the radius, e.g. 0.2 as 0.20, fills -c.r, whose
    // unit the template sets to arcminutes.
    return JoinBody(kAPASSBody, {EncodeURLElement(settings.portalStoreUrl), EncodeURLElement(target),
                                 EncodeURLElement(FormatReal(radiusArcmin, 2))});
}

std::string Build2MASSQuery(std::string_view designation, const VizierSettings& settings) {
    // The position field stays empty in this template; the designation fills the 2MASS column
    // field instead.
    return JoinBody(k2MASSBody, {EncodeURLElement(settings.portalStoreUrl), EncodeURLElement(designation)});
}

std::string BuildGaiaDR2Query(std::string_view source, const VizierSettings& settings) {
    // The identifier fills the Source column field; the template's position field is left empty.
    return JoinBody(kGaiaDR2Body, {EncodeURLElement(settings.portalStoreUrl), EncodeURLElement(source)});
}

std::string BuildUCAC4Query(double raDeg, double decDeg, Fixed4 j, Fixed4 h, Fixed4 ks,
                            const VizierSettings& settings) {
    // The position fills -c, and J, H and Ks, each cut to three decimals by FixedText3, fill the
    // Jmag, Hmag and Kmag fields in that order; the 30 arcsecond radius is fixed in the template.
    return JoinBody(kUCAC4Body, {EncodeURLElement(settings.portalStoreUrl), FormatQueryPosition(raDeg, decDeg),
                                 EncodeURLElement(FixedText3(j)), EncodeURLElement(FixedText3(h)),
                                 EncodeURLElement(FixedText3(ks))});
}

std::string BuildGaiaDR1Query(double raDeg, double decDeg, double lowG, double highG, const VizierSettings& settings) {
    // The G range fills the <Gmag> column field; the template fixes the radius at 6 arcseconds.
    return JoinBody(kGaiaDR1Body, {EncodeURLElement(settings.portalStoreUrl), FormatQueryPosition(raDeg, decDeg),
                                   RangeText(lowG, highG)});
}

std::string BuildDENISQuery(double raDeg, double decDeg, std::uint16_t radiusArcsec, double j, double k,
                            const VizierSettings& settings) {
    // With J at 12.00, the constraint sent is 11.65 .. 12.35.
    constexpr double kHalfWidth = 0.35;  // magnitudes either side of the star's own
    // The radius comes from FormatInt as digits only, so it goes into -c.r unencoded; the template
    // sets its unit to arcseconds.
    return JoinBody(kDENISBody, {EncodeURLElement(settings.portalStoreUrl), FormatQueryPosition(raDeg, decDeg),
                                 FormatInt(radiusArcsec), RangeText(j - kHalfWidth, j + kHalfWidth),
                                 RangeText(k - kHalfWidth, k + kHalfWidth)});
}

std::string BuildSDSSQuery(std::string_view objID, const VizierSettings& settings) {
    // The objID fills the objID column field, next to the template's fixed mode constraint.
    return JoinBody(kSDSSBody, {EncodeURLElement(settings.portalStoreUrl), EncodeURLElement(objID)});
}

// ---- Result pages -----------------------------------------------------------------------

namespace {

constexpr std::string_view kVizierHeading = "<h1>VizieR</h1>";
// Data rows alternate between these two classes, starting with 'tuple-2'; NextRow uses rowToggle_
// to pick which class it searches for next.
constexpr std::string_view kFirstRowClass = "<TR class='tuple-2'>";
constexpr std::string_view kSecondRowClass = "<TR class='tuple-1'>";
constexpr std::string_view kRowEnd = "</TR>";
// There is no closing '>', so a cell start matches whatever attributes the TD carries; ReadCell
// then takes the text after the tag's '>'.
constexpr std::string_view kCellStart = "<TD";
constexpr std::string_view kCellEnd = "</TD>";

// Each title is searched for after the heading, so the cursor lands on that catalogue's table and
// not on earlier text.
constexpr std::string_view kAPASSTitle = "AAVSO Photometric All Sky Survey";
constexpr std::string_view k2MASSTitle = "2MASS All-Sky Catalog of Point Sources";
constexpr std::string_view kGaiaDR2Title = "Gaia DR2 (Gaia Collaboration, 2018)";

// Drops every "<...>" part; a "<" without its ">" drops the rest.
std::string WithoutTags(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Text before each '<' is kept and the tag up to the next '>' is dropped: '<a
        // href=x>12.3</a>' gives 12.3.
        const std::size_t open = text.find('<', pos);
        if (open == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, open - pos));
        const std::size_t close = text.find('>', open + 1);
        // An unclosed '<' ends the output there, so 'a<b' gives 'a'.
        if (close == std::string_view::npos) break;
        pos = close + 1;
    }
    return out;
}

}  // namespace

bool VizieRDataBase::OpenPage(const std::string& page) {
    // The earlier cursor and parsed flag are dropped first, so a failed open never leaves the
    // previous page readable.
    cursor_.reset();
    parsed_ = false;
    if (page.empty()) return false;  // a cursor needs some text
    cursor_.emplace(page, true);
    // Every later read starts after the VizieR heading; a page without that heading gives False.
    return cursor_->SkipPast(kVizierHeading);
}

bool VizieRDataBase::EnterRow(std::string_view rowMarker) {
    // The previous row's limit is lifted first; without that, the search for the next row marker
    // could not see past the current row's end.
    cursor_->ClearLimit();
    if (!cursor_->SkipPast(rowMarker)) return false;
    // Cells of this row only; a row without an end reaches to the end of the page.
    cursor_->SetLimitAt(kRowEnd);
    return true;
}

bool VizieRDataBase::OpenTable(std::string_view title, const std::string& page) {
    // This is cleared before any step, so a failed open leaves NextRow searching for a 'tuple-2'
    // row.
    rowToggle_ = false;
    if (!OpenPage(page)) return false;
    // The heading, the title and the first data row are found in page order, which leaves the
    // cursor inside that row's cells.
    if (!cursor_->SkipPast(title) || !EnterRow(kFirstRowClass)) return false;
    rowToggle_ = true;  // the row after the first is a 'tuple-1' row
    return true;
}

bool VizieRDataBase::SkipCells(std::uint16_t n) {
    ZB_ASSERT(cursor_.has_value());
    // Zero is refused rather than treated as doing nothing, so a caller must pass at least one.
    if (n == 0) return false;
    if (n == 1) return cursor_->SkipPast(kCellStart);
    if (n == 2) return cursor_->SkipPastTwice(kCellStart);
    // For three or more cells, SkipPastNth moves past the n-th '<TD'; inside the row limit, a row
    // with fewer cells gives False.
    return cursor_->SkipPastNth(kCellStart, n);
}

bool VizieRDataBase::ReadCell(std::string& text) {
    ZB_ASSERT(cursor_.has_value());
    // The output is cleared first, so a failed read never leaves the caller's earlier text in
    // place.
    text.clear();
    if (!cursor_->SkipPast(kCellStart)) return false;
    std::string cell;
    // The first '>' after '<TD' closes the tag and its attributes; the text up to '</TD>' is the
    // raw cell content, which may still hold links or other markup.
    if (!cursor_->ExtractBetween(">", kCellEnd, true, cell)) return false;
    if (!cell.empty()) cell = Trim(WithoutTags(cell));
    // A cell holding only the non-breaking-space entity reads the same as a cell with no text.
    if (cell == "&nbsp;") cell.clear();
    text = std::move(cell);
    return true;
}

bool VizieRDataBase::ReadRealCell(double defaultValue, double& value) {
    std::string text;
    if (!ReadCell(text)) return false;
    // A cell that reads but does not parse still counts as read, so the cursor advances and only
    // the value falls back to defaultValue.
    if (!ParseReal(text, value)) value = defaultValue;
    return true;
}

bool VizieRDataBase::ReadValueErrorCells(double& value, double& error) {
    std::string valueText;
    std::string errorText;
    // Both cells are consumed before parsing, so a non-numeric pair still moves the cursor past
    // two cells and keeps later columns aligned.
    if (!ReadCell(valueText) || !ReadCell(errorText)) return false;
    return ParseRealPair(valueText, errorText, value, error);
}

bool VizieRDataBase::NextRow() {
    ZB_ASSERT(cursor_.has_value());
    // The class flips before the row is entered, so after a failed search the next call looks for
    // the other class; after OpenTable, the first NextRow looks for 'tuple-1'.
    const std::string_view marker = rowToggle_ ? kSecondRowClass : kFirstRowClass;
    rowToggle_ = !rowToggle_;
    return EnterRow(marker);
}

// ---- APASS ------------------------------------------------------------------------------

bool APASSVizieRData::ReadPage(const std::string& page, Fixed4 j) {
    // All six columns are cleared together and only appended to together, so they keep the same
    // length and share indexes.
    v_.clear();
    vError_.clear();
    b_.clear();
    bError_.clear();
    rc_.clear();
    ic_.clear();
    hasRows_ = false;
    // APASS does not use OpenTable: it stops after the title and leaves even the first row to
    // NextRow.
    if (!OpenPage(page) || !cursor_->SkipPast(kAPASSTitle)) {
        Release();
        return false;
    }
    // False, so the first NextRow looks for a 'tuple-2' row, the class of the first data row.
    rowToggle_ = false;
    while (NextRow()) {
        // Cell 13 on: V, its error, B, its error, g' (error skipped), r' (error skipped), i'.
        std::string v, vError, b, bError, g, r, i;
        // Twelve leading cells are skipped, then the error cells after g' and after r'. A row too
        // short for these reads is dropped, and the loop moves on to the next row.
        if (!SkipCells(12) || !ReadCell(v) || !ReadCell(vError) || !ReadCell(b) || !ReadCell(bError) ||
            !ReadCell(g) || !SkipCells(1) || !ReadCell(r) || !SkipCells(1) || !ReadCell(i)) {
            continue;
        }
        // Conversion needs g', r' and i' all present; a row that lacks any of them and also has no
        // V carries nothing usable and is dropped.
        const bool hasGri = !g.empty() && !r.empty() && !i.empty();
        if (!hasGri && v.empty()) continue;
        // Each row starts from the none values that the getters reject.
        double rowV = kNoV;
        double rowVError = 0.0;
        Fixed4 rowB = kFixedNone;
        Fixed4 rowBError = 0;
        Fixed4 rowRc = kFixedNone;
        Fixed4 rowIc = kFixedNone;
        if (hasGri) {
            // This row's own magnitudes only; g'r'i' errors are not used by the relations.
            std::string text;
            // V and B with their errors go in front only when both are present. Example: V 11.234,
            // 0.045, B 12.500, 0.061, g' 11.7, r' 11.0, i' 10.8 give '11.234 0.045 12.500 0.061
            // 11.7 0 11.0 0 10.8 0'.
            if (!v.empty() && !b.empty()) text = v + " " + vError + " " + b + " " + bError + " ";
            text += g + " 0 " + r + " 0 " + i + " 0";
            ConvertAPASSMagnitudes(text, j, rowV, rowVError, rowB, rowBError, rowRc, rowIc);
        } else {
            // Without all of g', r' and i', only V and B are taken as printed, with B and its
            // error parsed into Fixed4; Rc and Ic keep their none values.
            ParseReal(v, rowV);
            ParseReal(vError, rowVError);
            ParseInt64(b, rowB);
            ParseInt64(bError, rowBError);
        }
        v_.push_back(rowV);
        vError_.push_back(rowVError);
        b_.push_back(rowB);
        bError_.push_back(rowBError);
        rc_.push_back(rowRc);
        ic_.push_back(rowIc);
    }
    // The cursor is released after the loop; hasRows_ and parsed_ become true only when at least
    // one row was kept.
    Release();
    hasRows_ = !v_.empty();
    parsed_ = hasRows_;
    return hasRows_;
}

bool APASSVizieRData::RowText(std::int32_t index, std::string& text) const {
    if (!ValidIndex(index)) return false;
    const std::size_t at = static_cast<std::size_t>(index);
    // V and its error use FormatReal with three decimals; B, its error, Rc and Ic go through
    // FixedText3.
    text = "V: " + FormatReal(v_[at], 3) + "\xC2\xB1" + FormatReal(vError_[at], 3) + "  B: " + FixedText3(b_[at]) +
           "\xC2\xB1" + FixedText3(bError_[at]) + "  Rc: " + FixedText3(rc_[at]) + "  Ic: " + FixedText3(ic_[at]);
    return true;
}

bool APASSVizieRData::GetV(std::int32_t index, double& v) const {
    // Any V from 99.0 up counts as none, and that includes kNoV (99.999).
    if (!ValidIndex(index) || v_[static_cast<std::size_t>(index)] >= 99.0) return false;
    v = v_[static_cast<std::size_t>(index)];
    return true;
}

bool APASSVizieRData::GetVError(std::int32_t index, double& error) const {
    // There is no none check here, so a row's V error is returned even when GetV rejects its V.
    if (!ValidIndex(index)) return false;
    error = vError_[static_cast<std::size_t>(index)];
    return true;
}

bool APASSVizieRData::GetB(std::int32_t index, Fixed4& b, Fixed4& bError) const {
    // 990000 is 99.0000 on the four-decimal Fixed4 scale; a B at or above it counts as none. The B
    // error is only handed out together with a B that is not none.
    if (!ValidIndex(index) || b_[static_cast<std::size_t>(index)] >= 990000) return false;
    b = b_[static_cast<std::size_t>(index)];
    bError = bError_[static_cast<std::size_t>(index)];
    return true;
}

bool APASSVizieRData::GetRc(std::int32_t index, Fixed4& rc) const {
    // Rc uses the same none threshold as B, 990000.
    if (!ValidIndex(index) || rc_[static_cast<std::size_t>(index)] >= 990000) return false;
    rc = rc_[static_cast<std::size_t>(index)];
    return true;
}

bool APASSVizieRData::GetIc(std::int32_t index, Fixed4& ic) const {
    if (!ValidIndex(index) || ic_[static_cast<std::size_t>(index)] >= 990000) return false;
    ic = ic_[static_cast<std::size_t>(index)];
    return true;
}

// ---- 2MASS ------------------------------------------------------------------------------

bool VizieR2MASSData::ReadPage(const std::string& page) {
    // The reading runs in a lambda that is called at once, so every early return still reaches
    // Release and the parsed_ update below.
    const bool read = [&] {
        // The row opens with the record link, RAJ2000, DEJ2000 and the designation.
        if (!OpenTable(k2MASSTitle, page) || !SkipCells(4)) return false;
        struct Band {
            Fixed4& value;
            Fixed4& error;
            bool read = false;
        };
        // Each Band refers directly to the record's members, so a parsed pair is stored at once;
        // the order J, H, Ks follows the page's columns.
        std::array<Band, 3> bands{Band{j_, jError_}, Band{h_, hError_}, Band{ks_, ksError_}};
        for (Band& band : bands) {
            std::string valueText;
            std::string errorText;
            // Value and error cells are read for every band, even when a pair does not parse, so
            // the next band's columns stay aligned.
            if (!ReadCell(valueText) || !ReadCell(errorText)) return false;
            Fixed4 value = 0;
            Fixed4 error = 0;
            // Only a pair that parses as a whole is stored; otherwise the members keep their
            // earlier values and band.read stays false.
            if (ParseInt64Pair(valueText, errorText, value, error)) {
                band.value = value;
                band.error = error;
                band.read = true;
            }
        }
        // At least one band must parse for the row to count.
        if (!bands[0].read && !bands[1].read && !bands[2].read) return false;
        std::string contamination;  // Cflg, after Qflg
        // Qflg is skipped. Cflg must have exactly one character per band, in the order J, H, Ks.
        if (!SkipCells(1) || !ReadCell(contamination) || contamination.size() != 3) return false;
        // A band is good only if it parsed and its flag is '0': with every band read and Cflg
        // '0c0', J and Ks are good and H is bad.
        jBad_ = !(bands[0].read && contamination[0] == '0');
        hBad_ = !(bands[1].read && contamination[1] == '0');
        ksBad_ = !(bands[2].read && contamination[2] == '0');
        return true;
    }();
    Release();
    parsed_ = read;
    return read;
}

std::string VizieR2MASSData::Text() const {
    std::string text;
    // Bad bands are left out entirely, so a record whose bands are all bad gives empty text.
    if (!jBad_) text += "J : " + FixedText3(j_) + " ( \xC2\xB1 " + FixedText3(jError_) + " )\r\n";
    if (!hBad_) text += "H : " + FixedText3(h_) + " ( \xC2\xB1 " + FixedText3(hError_) + " )\r\n";
    if (!ksBad_) text += "Ks: " + FixedText3(ks_) + " \xC2\xB1 " + FixedText3(ksError_) + "\r\n";
    return text;
}

// ---- Gaia DR2 ---------------------------------------------------------------------------

bool VizieRGaiaData::ReadPage(const std::string& page) {
    const bool read = [&] {
        // Past the row's first cell (the record link): RA, Dec, Source, Plx, e_Plx, pmRA, pmDE,
        // then the three magnitudes with their errors.
        if (!OpenTable(kGaiaDR2Title, page) || !SkipCells(1)) return false;
        // RA and Dec are kept exactly as the page prints them; the Source cell is skipped.
        if (!ReadCell(raText_) || !ReadCell(decText_) || !SkipCells(1)) return false;
        std::string plx;
        std::string plxError;
        if (!ReadCell(plx) || !ReadCell(plxError)) return false;
        // An empty parallax leaves parallax_ at its earlier value, which is -1 in a fresh record;
        // a non-empty pair that does not parse fails the whole read.
        if (!plx.empty()) {
            if (!ParseRealPair(plx, plxError, parallax_, parallaxError_)) return false;
            // A parallax of 1.234 mas is stored as 1.263 mas after the zero point is added.
            parallax_ += kParallaxZeroPoint;
        }
        if (!ReadCell(pmRAText_) || !ReadCell(pmDecText_)) return false;
        // The test is >= 0, so a parallax of exactly zero is also set to -1; HasParallax needs
        // more than 0.
        if (pmRAText_.empty() && parallax_ >= 0.0) {
            // Without a proper motion the parallax is not a full solution's.
            parallax_ = -1.0;
            parallaxError_ = 0.0;
        }
        StringList fields(6);
        // All six cells must read before ReadFields sees any of them.
        for (std::string& field : fields) {
            if (!ReadCell(field)) return false;
        }
        // The magnitudes are built in a local first, so magnitudes_ changes only when ReadFields
        // succeeds.
        auto magnitudes = std::make_unique<GaiaDR2Mags>();
        if (!magnitudes->ReadFields(fields, 0)) return false;
        magnitudes_ = std::move(magnitudes);
        return true;
    }();
    Release();
    parsed_ = read;
    return read;
}

std::string VizieRGaiaData::Text() const {
    // Without magnitudes, the text starts with the position line.
    std::string text = magnitudes_ ? magnitudes_->SummaryText() : std::string();
    text += "\r\nRA: " + raText_ + "  Dec: " + decText_ + "\r\n";
    // The parallax line is added only for a positive parallax, so the -1 none value is never
    // printed.
    if (HasParallax()) text += "Pllx : " + FormatReal(parallax_, 3) + "\xC2\xB1" + FormatReal(parallaxError_, 3);
    return text;
}

// ---- Fetches ----------------------------------------------------------------------------

VizierReply PostVizierForm(const std::string& body, const VizierSettings& settings) {
    std::string url = settings.serviceUrl;
    while (!url.empty() && url.back() == '/') url.pop_back();
    url += kVizierFormPath;
    // The reply is decoded from the Latin-1 code page named here.
    HttpResult reply = PostFormAndDecode(url, body, kCodePageLatin1, settings.http);
    VizierReply result;
    // The status is copied before the ok check, so a failed reply still reports it.
    result.httpStatus = reply.status;
    if (!reply.ok) {
        result.message = ServiceFailureText("VizieR", reply);
        return result;
    }
    // A successful reply with no body counts as a failure as well, since there is no page to read.
    if (reply.body.empty()) {
        result.message = "The VizieR service sent an empty reply.";
        return result;
    }
    result.ok = true;
    result.page = std::move(reply.body);
    return result;
}

namespace {

template <class Data, class Read>
VizierFetch<Data> FetchAndRead(const std::string& body, const VizierSettings& settings, Read read) {
    // A failed post becomes ServiceFailed with the post's message; no record is made.
    VizierReply reply = PostVizierForm(body, settings);
    VizierFetch<Data> result;
    result.httpStatus = reply.httpStatus;
    if (!reply.ok) {
        result.status = VizierFetchStatus::ServiceFailed;
        result.message = std::move(reply.message);
        return result;
    }
    // Each fetch gets a fresh record; on NoResult it is destroyed here and never reaches the
    // caller.
    auto data = std::make_unique<Data>();
    // read is the record's own ReadPage call, passed as a lambda so that APASS can also pass its J
    // value.
    if (!read(*data, reply.page)) {
        result.status = VizierFetchStatus::NoResult;
        return result;
    }
    result.status = VizierFetchStatus::Found;
    result.data = std::move(data);
    return result;
}

}  // namespace

VizierFetch<APASSVizieRData> FetchAPASSByPosition(std::string_view target, Fixed4 j, const VizierSettings& settings) {
    // 0.2 arcminutes is 12 arcseconds around the target.
    constexpr double kRadiusArcmin = 0.2;
    // j is captured by value; the lambda runs before this function returns.
    return FetchAndRead<APASSVizieRData>(BuildAPASSQuery(target, kRadiusArcmin, settings), settings,
                                         [j](APASSVizieRData& d, const std::string& page) { return d.ReadPage(page, j); });
}

VizierFetch<VizieR2MASSData> Fetch2MASSByID(std::string_view designation, const VizierSettings& settings) {
    // Only one leading 'J' is removed: 'J05351234+0123456' is sent as '05351234+0123456', and an
    // empty designation is sent as it is.
    if (!designation.empty() && designation.front() == 'J') designation.remove_prefix(1);
    return FetchAndRead<VizieR2MASSData>(Build2MASSQuery(designation, settings), settings,
                                         [](VizieR2MASSData& d, const std::string& page) { return d.ReadPage(page); });
}

VizierFetch<VizieRGaiaData> FetchGaiaDR2BySource(std::string_view source, const VizierSettings& settings) {
    // Nothing is trimmed from the identifier; it is encoded into the Source field exactly as
    // given.
    return FetchAndRead<VizieRGaiaData>(BuildGaiaDR2Query(source, settings), settings,
                                        [](VizieRGaiaData& d, const std::string& page) { return d.ReadPage(page); });
}

}  // namespace zb
