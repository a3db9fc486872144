; DEMO2FOE: a brawler. It
; takes a branch to hide,
; sweeps its radar, closes
; in on the enemy's line
; and fires low along it.
; opening shots: the rock
; in the river, the rock
; at the far end of the
; sand
         FILO 5
         TRGT 1
         FILO 9
         TLFT 1
; a look round, E times:
; the radar; a step out if
; the way is open, a shell
; down the road (not at a
; barrel next to it, not
; yet at the enemy) and
; back again; then a turn
LOOKS    MOV E,8 ;DOC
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
         IFRAD SWEPT
         IFSHT SHOT
         IFSEE FACE
; the branch on the bank
         FORWD 1
         RIGHT 1
         FORWD 2
         LEFT 1
MAIN     RADAR
         JZ FOUND
         SEEK F,TANK
         JZ AHEAD
         CALL STEP
         CALL STEP
         CALL STEP
         JMP MAIN
;
; X right, Y ahead
FOUND    CMP X,0
         JZ INLINE
         CMP Y,0
         JZ SIDE
; step toward its row
         SGN A,Y
         CMP A,1
         JNZ FBACK
         TOUCH F,USED
         JZ FTURN
         FORWD 1
         JMP MAIN
FBACK    TOUCH B,USED
         JZ FTURN
         BACK 1
         JMP MAIN
FTURN    RIGHT 1
         CALL STEP
         JMP MAIN
;
; in line: ahead or behind
INLINE   CMP Y,0
         JC BEHIND
AHEAD    CALL SHOOT
         JMP MAIN
BEHIND   TRGT 2
         CALL SHOOT
         TLFT 2
         JMP MAIN
;
; level with it: turret
; to the side and fire
SIDE     CMP X,0
         JC SLEFT
         TRGT 1
         CALL SHOOT
         TLFT 1
         JMP MAIN
SLEFT    TLFT 1
         CALL SHOOT
         TRGT 1
         JMP MAIN
;
; a look down the turret's
; line first: fire only at
; the enemy, and not at
; its own door: then on
SHOOT    TRDIR A
         CMP A,0
         JZ SHF
         CMP A,1
         JZ SHR
         CMP A,2
         JZ SHB
         SEEK L,USED
         MOV B,X
         LOOK L,B
         JMP SHAIM
SHF      SEEK F,USED
         MOV B,X
         LOOK F,B
         JMP SHAIM
SHR      SEEK R,USED
         MOV B,X
         LOOK R,B
         JMP SHAIM
SHB      SEEK B,USED
         MOV B,X
         LOOK B,B
SHAIM    CMP X,11
         JNZ SHNONE
         CMP B,3
         JC SHNEAR
         FILO B
         RET
SHNEAR   CALL STEP
SHNONE   RET
;
; a step, or a turn where
; the way is closed
STEP     TOUCH F,USED
         JZ STURN
         FORWD 1
         RET
STURN    TOUCH L,USED
         JZ SRIGHT
         LEFT 1
         RET
SRIGHT   RIGHT 1
         RET
;
; swept by its radar: wire
; where it stands
SWEPT    BLOCK
         TOUCH F,USED
         JZ SWTURN
         FORWD 1
         IRET
SWTURN   LEFT 1
         IRET
;
; shot at: off the line
SHOT     TOUCH L,USED
         JZ SHOTR
         LEFT 1
         FORWD 1
         IRET
SHOTR    RIGHT 1
         TOUCH F,USED
         JZ SHOTEND
         FORWD 1
SHOTEND  IRET
;
; face to face: back off
; and fire
FACE     TOUCH B,USED
         JZ FACEIN
         BACK 1
         FILO 2
         IRET
FACEIN   MINE
         LEFT 1
         IRET
