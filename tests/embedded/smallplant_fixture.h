#pragma once

class TestDatabase;

// A small plant whose shortage figures can be worked out by hand (dates count back from today):
//
// workshops 1 "12" (complex, storeroom) and 2 "14"; manufacturers 1 "ИЦ", 2 "Цех 40", 3 "Цех 52";
// suppliers 1 "МИК", 2 "Норис"; types 1 "Сверло" (6-month period), 2 "Фреза" (no period row: 12);
// product 1 "А-21" with parts 1 "А-21.01.010" and 2 "А-21.02.020".
//
// item  workshop type stock allowed price  write-offs (days ago)               made by (latest)
//  1    1 "12"    1    10    20      100    4@10, 3@100, 5@300 (outside)        Цех 40
//  2    1 "12"    1     4     2      -      1 exactly six months ago (outside)   -
//  3    1 "12"    2     1     5      250    6@200, 2@400 (outside), 9 in 5 days  Цех 52 (same date, later ID)
//  4    2 "14"    1     0     -      80     2 today                             -
// Item 1 is linked to parts 1 and 2, part 2 with priority.
//
// request  workshop  year        number  manufacturer  approved  lines (item qty ordered received)
//   1      1         this        7       ИЦ            no        ID 1: 1 9 no no;  ID 2: 3 1 no no
//   2      1         last        15      Цех 40        yes       ID 3: 1 6 yes no; ID 4: 1 2 yes yes
//   3      1         this        3       -             yes       none
//   4      2         this        9       ИЦ            yes       ID 5: 4 3 yes yes
void addSmallPlant(TestDatabase& db);
