#!/usr/bin/env python3
# Works out, from the rules of the list file, the Gaia DR2 matching and the two 3-D map exports,
# the lines that the end-to-end test expects after the Gaia DR2 load, the automatic matching and
# the exports (gaia_expected.zbl2, gaia_expected.lst, gaia_expected.csv). It does not use the
# program: every value is computed here from the fixture values (list.zbl2 after the import,
# gaia_archive.csv) with the formulas as published, and printed for the expected files.
import math

LY_PER_PC_MAS = 3261.56378
# J2000 equatorial to galactic rotation (Hipparcos catalogue, ESA SP-1200 vol. 1, sect. 1.5.3).
AG = [[-0.0548755604, -0.8734370902, -0.4838350155],
      [+0.4941094279, -0.4448296300, +0.7469822445],
      [-0.8676661490, -0.1980763734, +0.4559837762]]
OFFSET = 0.029  # the archive dialog's default parallax offset (mas)


def ra_text(deg):
    x = deg / 15
    h = int(x); m = int((x - h) * 60); s = ((x - h) * 60 - m) * 60
    st = '%.3f' % s
    if st == '60.000':
        st = '00.000'; m += 1
    return '%02d %02d %s' % (h, m, st if s >= 9.9995 else '0' + st)


def dec_text(deg):
    neg = deg < 0; a = abs(deg)
    d = int(a); m = int((a - d) * 60); s = ((a - d) * 60 - m) * 60
    st = '%.2f' % s
    return '%s%02d %02d %s' % ('-' if neg else '+', d, m, st if s >= 9.995 else '0' + st)


def polar(north, east):
    t = math.hypot(north, east); d = math.degrees(math.atan(north / east))
    return t, (90 - d if east > 0 else 270 - d)


def mag_err(foe):
    return abs(2.5 * math.log10(1 - 1 / foe))


def sexa_deg(ra, dec):
    h, m, s = ra.split(); d, dm, ds = dec.split()
    r = int(h) * 15 + int(m) * 0.25 + float(s) / 240
    dd = abs(int(d)) + int(dm) / 60 + float(ds) / 3600
    return r, (-dd if d.startswith('-') else dd)


def xyz(dist, ra, dec):
    a, b = math.radians(ra), math.radians(dec)
    return dist * math.cos(a) * math.cos(b), dist * math.sin(a) * math.cos(b), dist * math.sin(b)


def gravimap(dist, ra, dec):
    a, b = math.radians(ra), math.radians(dec)
    u = [math.cos(a) * math.cos(b), math.sin(a) * math.cos(b), math.sin(b)]
    w = [sum(AG[i][j] * u[j] for j in range(3)) for i in range(3)]
    lat = math.asin(w[2]); lon = math.atan2(w[1], w[0])
    x, y, z = dist * math.cos(lat) * math.cos(lon), dist * math.cos(lat) * math.sin(lon), dist * math.sin(lat)
    return -y, z, -x


def f4(v):
    t = '%.4f' % v
    return '0.0000' if t == '-0.0000' else t


def marks(p, e, uncertain):
    s = abs(1 / (p - 2 * e) - 1 / (p + 2 * e)) * LY_PER_PC_MAS
    if s <= 0.3:
        return '?' if uncertain else ''
    return '?' + ''.join('?' for lim in (1, 2, 4, 10) if s > lim)


# Gaia sources (gaia_archive.csv): id, RA, Dec, parallax, error, pmRA, pmDec, G/BP/RP flux over error and magnitude.
gamma = dict(id='4472832130942575872', ra=269.4520769, dec=4.6933649, p=546.9759 + OFFSET, e=0.0401,
             pmra=-801.551, pmdec=10362.394, g=(5000, 9.0), bp=(2000, 10.5), rp=(3000, 8.0))
beta = dict(id='3187115498866675456', ra=75.4893500, dec=-6.9462000, p=186.9000 + OFFSET, e=0.0800,
            pmra=-550.0, pmdec=-530.0, g=(5000, 10.0), bp=(2000, 11.5), rp=(3000, 8.9))
for name, s in (('Beta', beta), ('Gamma', gamma)):
    t, a = polar(s['pmdec'], s['pmra'])
    print(name, 'position', ra_text(s['ra']), dec_text(s['dec']), 'parallax %.3f %.3f' % (s['p'], s['e']),
          'older %.2f±%.2f' % (s['p'], s['e']), 'pm %.2f %.2f' % (t, a))
    print(name, 'gaia line', ';'.join('%+08.4f;%.4f' % (m, mag_err(f)) for f, m in (s['g'], s['bp'], s['rp'])))

# The systems as saved after the matching: (id, label name, location texts, parallax, error,
# uncertain, spectral type, mass, diameter, luminosity, Latin constellation, priority ids, ids).
systems = [
    (2, 'Alpha Test', '10 44 21.240', '-61 12 35.60', 209.0, 2.0, False, 'M5.5V', '0.112', '0.141', '0.0012',
     'Carina', 'LHS 288', 'LHS 288'),
    (3, 'Beta Test', ra_text(beta['ra']), dec_text(beta['dec']), 187.0, 0.05, False, 'M4V', '0.164', '0.193',
     '0.0041', 'Eridanus', 'Hip 23512;LHS 1723', 'Gaia DR2 %s;Hip 23512;LHS 1723' % beta['id']),
    (4, "Barnard's Star", ra_text(gamma['ra']), dec_text(gamma['dec']), round(gamma['p'], 4), gamma['e'], False,
     'M4V', '0.144', '0.196', '0.0035', 'Ophiuchus', '2MASS J17574849+0441405;Hip 87937',
     '2MASS J17574849+0441405;Gaia DR2 %s;Hip 87937' % gamma['id']),
    (5, 'LP 944-20', '03 39 35.200', '-35 25 44.00', 155.0, 1.0, False, '', '1', '1', '1', 'Fornax', 'LP 944-20',
     'LP 944-20'),
]
plorex = ['Sol/Sol/0/G2V/1///0,0,0']
grav = ['Star,1001,Sol,0,0,0,1,1,1,G2V,,Dist to Sol :0 LY']
for sid, name, ra, dec, p, e, unc, spt, mass, diam, lum, const, prio, ids in systems:
    # Positions use the stored numbers; the texts above carry them to their shown decimals, which is
    # enough for four decimals of light years at these distances.
    if sid == 3:
        r, d = beta['ra'], beta['dec']
    elif sid == 4:
        r, d = gamma['ra'], gamma['dec']
    else:
        r, d = sexa_deg(ra, dec)
    dist = LY_PER_PC_MAS / p
    label = (name + ' ' + marks(p, e, unc)).strip()
    x, y, z = xyz(dist, r, d)
    plorex.append('%s/%s /%s/%s/%s/%s/%s/%s,%s,%s' % (label, name, '%.4f' % dist, spt, mass, const, prio,
                                                     f4(x), f4(y), f4(z)))
    gx, gy, gz = gravimap(dist, r, d)
    grav.append('Star,%d,%s,%s,%s,%s,%s,%s,%s,%s,,Dist to Sol :%.3f LY  Catalog IDs : %s' % (
        1000 + sid, name, f4(gx), f4(gy), f4(gz), mass, diam, lum, spt, dist, ids))
print('\n'.join(plorex))
print('\n'.join(grav))
