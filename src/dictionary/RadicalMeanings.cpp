#include "dictionary/RadicalMeanings.h"

namespace dictionary {

// The texts the chart has always shown, spelling included; 91 and 107 had none.
const std::array<const char*, 214> RadicalMeanings = {
    // NOLINT(readability-identifier-naming)
    "one",                         // 1
    "vertical stroke",             // 2
    "dot,point",                   // 3
    "diagonal stroke",             // 4
    "No 2",                        // 5
    "feathered stick, hook, barb", // 6
    "two",                         // 7
    "lid, top, up",                // 8
    "man, human being",            // 9
    "legs",                        // 10
    "enter",                       // 11
    "eight",                       // 12
    "enclose",                     // 13
    "cover",                       // 14
    "ice",                         // 15
    "table",                       // 16
    "container",                   // 17
    "knife, sword",                // 18
    "power",                       // 19
    "wrap",                        // 20
    "spoon",                       // 21
    "box",                         // 22
    "conceal",                     // 23
    "ten",                         // 24
    "oracle",                      // 25
    "stamp, seal",                 // 26
    "cliff",                       // 27
    "private",                     // 28
    "again, hand",                 // 29
    "mouth",                       // 30
    "border",                      // 31
    "earth",                       // 32
    "man,scholar",                 // 33
    "follow",                      // 34
    "go slowly",                   // 35
    "evening",                     // 36
    "large",                       // 37
    "woman",                       // 38
    "child, son",                  // 39
    "roof",                        // 40
    "inch",                        // 41
    "small",                       // 42
    "lame",                        // 43
    "corpse",                      // 44
    "sprout",                      // 45
    "mountain",                    // 46
    "river",                       // 47
    "work",                        // 48
    "self",                        // 49
    "cloth",                       // 50
    "dry, shiled",                 // 51
    "young, slight",               // 52
    "slanting roof",               // 53
    "move",                        // 54
    "folded hands",                // 55
    "javelin",                     // 56
    "bow (in archery)",            // 57
    "pigs head",                   // 58
    "hair-style;light eays",       // 59
    "step, stride",                // 60
    "heart",                       // 61
    "spear",                       // 62
    "weapon;door",                 // 63
    "hand",                        // 64
    "branch",                      // 65
    "strike ,hit",                 // 66
    "literature",                  // 67
    "(unit of volume)",            // 68
    "ax",                          // 69
    "direction",                   // 70
    "not",                         // 71
    "sun;day",                     // 72
    "say",                         // 73
    "moon;month",                  // 74
    "tree, wood",                  // 75
    "lack",                        // 76
    "stop",                        // 77
    "decompose",                   // 78
    "lance shaft",                 // 79
    "mother;not",                  // 80
    "compare",                     // 81
    "hair",                        // 82
    "family clean",                // 83
    "breath, air",                 // 84
    "water",                       // 85
    "fire",                        // 86
    "claw, nail",                  // 87
    "father",                      // 88
    "mix",                         // 89
    "split wood(left half)",       // 90
    "slice, plank",                // 91
    "fang, canine tooth",          // 92
    "cow",                         // 93
    "dog",                         // 94
    "darkness",                    // 95
    "jewel",                       // 96
    "melon",                       // 97
    "tile",                        // 98
    "sweet",                       // 99
    "be born, live",               // 100
    "use",                         // 101
    "rice paddy",                  // 102
    "roll of cloth",               // 103
    "sickness",                    // 104
    "outspread legs",              // 105
    "white",                       // 106
    "skin, hide",                  // 107
    "bowl, dish",                  // 108
    "eye",                         // 109
    "halberd",                     // 110
    "arow",                        // 111
    "stone",                       // 112
    "show, announce",              // 113
    "footprint",                   // 114
    "grain",                       // 115
    "hole",                        // 116
    "stand",                       // 117
    "bamboo",                      // 118
    "rice",                        // 119
    "thread",                      // 120
    "earthen jar",                 // 121
    "net",                         // 122
    "sheep",                       // 123
    "feather",                     // 124
    "old",                         // 125
    "and also",                    // 126
    "plow",                        // 127
    "ear",                         // 128
    "writing brush",               // 129
    "flesh,meat",                  // 130
    "retainer, minister",          // 131
    "self",                        // 132
    "arrive, reach",               // 133
    "mortar",                      // 134
    "tongue",                      // 135
    "contrary, err",               // 136
    "ship,boat",                   // 137
    "bondary",                     // 138
    "color",                       // 139
    "grass, plant",                // 140
    "tiger",                       // 141
    "worm, insect",                // 142
    "blood",                       // 143
    "go",                          // 144
    "clothing",                    // 145
    "cover, west",                 // 146
    "see",                         // 147
    "horn; corner",                // 148
    "speak, say",                  // 149
    "valley",                      // 150
    "bean",                        // 151
    "pig",                         // 152
    "badger;reptile",              // 153
    "shell, mussel; money",        // 154
    "red",                         // 155
    "run",                         // 156
    "foot, leg",                   // 157
    "body",                        // 158
    "vehicle, wheel",              // 159
    "bitter",                      // 160
    "fith zodiac sign; 7-9 A.M",   // 161
    "advance, move ahead",         // 162
    "community",                   // 163
    "wine jug, bird",              // 164
    "separate",                    // 165
    "2.44 miles;village",          // 166
    "metal, gold",                 // 167
    "long",                        // 168
    "gate, door",                  // 169
    "hill",                        // 170
    "capture",                     // 171
    "small bird",                  // 172
    "rain",                        // 173
    "green, blue",                 // 174
    "wrong, non-",                 // 175
    "face, surtface",              // 176
    "leather",                     // 177
    "leather",                     // 178
    "leek",                        // 179
    "sound, noice",                // 180
    "head, page",                  // 181
    "wind",                        // 182
    "fly",                         // 183
    "food, eat",                   // 184
    "head",                        // 185
    "scent",                       // 186
    "horse",                       // 187
    "bone",                        // 188
    "high",                        // 189
    "long hair",                   // 190
    "fighting",                    // 191
    "herbs",                       // 192
    "tripod",                      // 193
    "demon",                       // 194
    "fish",                        // 195
    "bird",                        // 196
    "salt",                        // 197
    "deer",                        // 198
    "wheat",                       // 199
    "hemp",                        // 200
    "yellow",                      // 201
    "millet",                      // 202
    "black",                       // 203
    "embroider",                   // 204
    "frog",                        // 205
    "3-legged kettle",             // 206
    "drum",                        // 207
    "rat, mouse",                  // 208
    "nose",                        // 209
    "alike",                       // 210
    "tooth",                       // 211
    "dragon",                      // 212
    "turtle",                      // 213
    "flute",                       // 214
};

} // namespace dictionary
