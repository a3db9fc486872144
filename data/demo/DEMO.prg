; DEMO: a hunter. Sweeps
; its radar, answers every
; shot and every sweep
; that finds it, backs off
; from a tank in front.
; first a look down the
; road: the tree falls and
; a rock stops the shell;
; then the trees by water
         FILO 9
         RIGHT 1
         FILO 8
         LEFT 1
; a look round, E times:
; the radar; a step out if
; the way is open, a shell
; down the road (not at a
; barrel next to it, not
; yet at the enemy) and
; back again; then a turn
LOOKS    MOV E,14 ;DOC
SCOUT    RADAR
         TOUCH F,USED
         JZ SCTURN
         FORWD 1
         TOUCH F,BARREL
         JZ SCBACK
         SEEK F,TANK
         JZ SCBACK
         FILO 4
SCBACK   BACK 1
SCTURN   RIGHT 1
         LOOP SCOUT,E
SCDONE   MOV E,0 ;DOC
; then the handlers
         IFSHT SHOT
         IFRAD SWEPT
         IFSEE FACE
HUNT     CALL ALIGN
         RADAR
         JZ FOUND
         CALL WANDER
         CALL WANDER
         CALL WANDER
         JMP HUNT
FOUND    CALL AIM
         JMP HUNT
;
; X right, Y ahead: fire
; along a line, else step
; toward the enemy's line.
AIM      CMP X,0
         JZ INLINE
         CMP Y,0
         JZ SIDE
         SGN A,Y
         TOUCH F,USED
         JZ AIMBACK
         FORWD A
         RET
AIMBACK  BACK 1
         RET
INLINE   CMP Y,0
         JC BEHIND
         MOV C,Y
         CALL SHOOT
         RET
BEHIND   TRGT 2
         ABS C,Y
         CALL SHOOT
         TLFT 2
         RET
SIDE     CMP X,0
         JC TOLEFT
         TRGT 1
         MOV C,X
         CALL SHOOT
         TLFT 1
         RET
TOLEFT   TLFT 1
         ABS C,X
         CALL SHOOT
         TRGT 1
         RET
;
; C cells along the turret
; a lobbed shell while
; atoms last, then low
SHOOT    CMP C,1
         JZ TOOCLOSE
         ATOM D
         CMP D,0
         JZ LOW
         FIRE C
         RET
LOW      FILO C
         RET
TOOCLOSE MINE
         CALL WANDER
         RET
;
; turret back over hull
ALIGN    TRDIR A
         CMP A,0
         JZ ALIGNED
         JC ALRIGHT
         TLFT 1
         JMP ALIGN
ALRIGHT  TRGT 1
         JMP ALIGN
ALIGNED  RET
;
; E steps ahead, then a
; turn, right and left
WANDER   INC E
         CMP E,5
         JNC WTURN
         TOUCH F,USED
         JZ WTURN
         FORWD 1
         RET
WTURN    MOV E,0
         SUB B,1
         ABS B,B
         CMP B,0
         JZ WLEFT
         RIGHT 1
         RET
WLEFT    LEFT 1
         RET
;
; shot at: across its
; line, or straight back
SHOT     CMP Y,0
         JNZ SHOTBACK
         TOUCH F,USED
         JZ SHOTBACK
         FORWD 1
         IRET
SHOTBACK CALL AIM
         IRET
;
; found by its radar: a
; mine for it, and away
SWEPT    MINE
         TOUCH F,USED
         JZ SWTURN
         FORWD 2
         IRET
SWTURN   RIGHT 1
         IRET
;
; a tank right in front
FACE     TOUCH B,USED
         JZ FACEFIRE
         BACK 1
         ATOM D
         CMP D,0
         JZ FACELOW
         FIRE 2
         IRET
FACELOW  FILO 2
         IRET
FACEFIRE TRGT 2
         TOUCH F,EMPTY
         IRET
