// The one global record of the running game. Cleared to zero at start-up; each module sets
// the start values of the fields it owns. Shell and world share it; nothing below the world
// layer sees it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "world/data_stream.h"
#include "world/name_map.h"
#include "world/ordered_list.h"
#include "world/world_types.h"

struct GameState {
    // --- Start-up, options and frame loop -------------------------------------------------
    int screenWidth;     // 640
    int screenHeight;    // 480
    int screenDepth;     // 32, requested for full screen
    int windowed;        // 1 = window, 0 = full screen
    int screenOpen;      // 1 once the screen is open
    int quitRequested;   // Escape or the close box; ends the loop
    int joystickCount;   // game pads found (0 = none)
    int audioAvailable;  // the sound output could be opened
    int soundOn;         // sound effects enabled
    int musicOn;         // music audible
    int musicLength;     // loop length of the music in ms: 96050, or 205000 for eog.ogg
    int musicStartTime;  // clock value when the music was last started
    int now;             // clock value, read once per frame
    float beatPhase;     // position within the current 500 ms beat, 0 <= value < 1
    int skyTint1, skyTint2, skyTint3;  // sky colour components, 205 or 255 each
    int intro;                         // 1 while the run intro plays
    int gameOver;                      // 1 after health ran out
    int retryPromptTime;               // clock value of the next retry prompt
    int levelNumber;                   // level loaded from the level script
    float scaleX, scaleY;              // screen size / 640 x 480, set once the screen is open
    int hudFont;                       // font used by every text
    int spaceWasDown;                  // Space was held in the previous frame
    int immortal;                      // set by "-i" or Shift+I
    int balloonColour;                 // colour value, -1 = none
    int steadyPace;                    // 1 = the steady pace (--steady), 0 = the classic one

    // --- Settings file and record ---------------------------------------------------------
    float runAbu;           // largest distance reached in this run, in ABU
    float recordAbu;        // the record; equals runAbu while a run is beating it
    int newRecord;          // 1 once this run has beaten the record
    float beatenRecordAbu;  // the record this run beat (0: none before it); set with newRecord

    // --- Heads-up texts and messages ------------------------------------------------------
    std::string messageText;  // the centre message; empty = none
    int messageLength;        // characters of messageText
    int messageShown;         // characters revealed so far
    int messageEndTime;       // clock value until which the message stays at least
    int hudTextY;             // top of the score text; -160 at each run start
    std::array<std::string, 12> encouragements;  // said by the throwers the world adds

    // --- Balloon and string ---------------------------------------------------------------
    float balloonX;  // x relative to cameraX
    float balloonY;  // height of the top edge of the balloon's 64-unit square
    float balloonVX, balloonVY;
    float balloonTilt;  // lean in degrees
    float wobblePhase;  // radians
    float balloonWorldX, balloonWorldY;
    int lastHorizontalDir;      // -1 left, 1 right
    int lastHorizontalRelease;  // clock value of the last left/right release
    float horizontalBoost;      // 3 after a horizontal double tap, else 1
    int lastVerticalDir;        // 1 up, -1 down
    int lastVerticalRelease;
    float verticalBoost;  // 2 after a vertical double tap, else 1
    float balloonMinX, balloonMaxX, balloonMinY, balloonMaxY;
    float balloonHalfWidth, balloonHalfHeight;
    float stringAnchorOffset;
    int health;
    int stringSegmentCount;

    // --- Weapons and shots ----------------------------------------------------------------
    int ammo;          // shots left of the held weapon
    int lastShotTime;  // clock value of the last shot
    int fireWasDown;   // fireDown of the previous frame
    int fireDown;      // the fire control is held this frame

    // --- Spawner --------------------------------------------------------------------------
    float spawnThresholdX;
    float lastThrowerX;
    int lastWaveWasThrower;

    // --- Collisions and health ------------------------------------------------------------
    int killCount;
    int hitThisFrame;

    // --- Camera ---------------------------------------------------------------------------
    float cameraX;
    float cameraTargetX;
    float scrollSpeed;
    float wantedScrollSpeed;

    // Further fields and the game's collections (maps of sprites, sounds, weapons and object
    // kinds; lists of objects, shots, string points and backdrop blocks) are added below by
    // the modules that own them, each in a section of its own.

    // --- World: embedded data, tables, lists ----------------------------------------------
    const DataStream* dataStream;  // the game data compiled into the program
    uint32_t dataCursor;           // read position in dataStream
    NameMap<ObjectType> objectTypes;
    OrderedList<const ObjectType*> spawnableTypes;  // HOSTILE kinds, table order
    OrderedList<const ObjectType*> pickupTypes;     // PICKUP kinds, table order
    int pickupTypeCount;
    OrderedList<WorldObject> worldObjects;  // ascending x
    DormantObjects dormantObjects;          // the leading objects the object pass skips
    OrderedList<BackdropBlock> backdropBlocks;
    NameMap<SpriteEntry> sprites;
    NameMap<WeaponType> weapons;
    OrderedList<Shot> shots;
    NameMap<SoundEntry> sounds;
    OrderedList<StringPoint> stringSegments;  // first point is the anchor under the balloon
    const WeaponType* currentWeapon;          // the weapon held; null = none
    int sndPop, sndRec, sndSad, sndWind, sndType, sndWahoo, sndOhh, sndWoo;  // named sounds
    int runCount;      // runs started since the program started
    int runStartTime;  // clock value when the current run started
};

extern GameState game;

// Clears the whole record to zero (strings emptied, collections emptied).
void clear_game_state();
