/*
 * zub plug-in interface.
 *
 * A plug-in is a shared library in the game directory named "arm_" followed
 * by the name the script gives to loadlibrary. On Linux, a name without an
 * extension gets ".so": loadlibrary("dice") opens "arm_dice.so". Names with a
 * path separator ('/' or '\') or a ".." component are refused.
 *
 * Entries are looked up by name among the library's own exports (symbols it
 * only imports from other libraries are not found) and are called with the
 * platform's standard C calling convention. Build with
 * -fvisibility=hidden and mark entries with ZUB_EXPORT, or export them some
 * other way.
 *
 *   ZUB_initlibrary   required. Called once right after the library is
 *                     loaded; a library without it is refused and unloaded
 *                     again (without ZUB_freelibrary being called).
 *   ZUB_freelibrary   optional. Called once right before the library is
 *                     unloaded: by freelibrary, by a loadlibrary into the
 *                     same slot (before the new library's ZUB_initlibrary),
 *                     or when the game ends (slots 0 to 4 in turn, while the
 *                     script state still exists).
 *
 * Any other exported name is a script-callable entry, called by
 *
 *     execlibrary(slot, "name", a1, a2, ..., an)     0 <= n <= 17
 *
 * as  name(p1, p2, ..., pn)  with exactly n parameters, each of the type
 * const char *:
 *   - a script text is passed as it is, a number as its text form
 *     (3 -> "3", 0.5 -> "0.5"); nil, booleans, tables and the like are passed
 *     as NULL;
 *   - the texts belong to the script state: read them during the call only,
 *     never change them, never keep the pointers;
 *   - the script decides how many parameters it passes. An entry receives
 *     them as declared, so declare it with the count its scripts pass (an
 *     entry declared with more parameters than it is given reads garbage).
 *
 * The result is a NUL-terminated text or NULL. The player copies it into a
 * script string as soon as the entry returns and never frees it: the
 * plug-in keeps ownership, so a static buffer reused on each call is fine.
 * NULL reaches the script as nil, "" as the empty string.
 *
 * Every call is made on the script thread, synchronously, from inside the
 * frame; the game waits for it. Entries are not isolated: an entry that
 * crashes or never returns takes the player with it. The plug-in receives
 * nothing from the player but the parameter texts.
 *
 * A library loaded into two slots is the same loaded library: its
 * ZUB_initlibrary runs once per slot and its state is shared.
 */
#ifndef ZUB_PLUGIN_H
#define ZUB_PLUGIN_H

#ifdef __cplusplus
#define ZUB_EXTERN_C extern "C"
#else
#define ZUB_EXTERN_C
#endif

#if defined(_WIN32)
#define ZUB_EXPORT ZUB_EXTERN_C __declspec(dllexport)
#else
#define ZUB_EXPORT ZUB_EXTERN_C __attribute__((visibility("default")))
#endif

/* The most parameters a script-callable entry is given. */
#define ZUB_MAX_PARAMS 17

/* Whatever these return is ignored; declare them as here. */
ZUB_EXPORT void ZUB_initlibrary(void);
ZUB_EXPORT void ZUB_freelibrary(void);

/* A script-callable entry with two parameters, for example, is declared
 *
 *     ZUB_EXPORT const char *roll(const char *count, const char *sides);
 */

#endif /* ZUB_PLUGIN_H */
